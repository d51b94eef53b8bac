#pragma once

#include <string_view>

// The console answer that confirms adding the program directory to PATH: "y" in either case,
// with white space at both ends ignored (so a line that ends in "\r\n" counts too).
bool accepts_answer(std::string_view line);
