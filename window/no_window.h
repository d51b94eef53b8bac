#pragma once

#include <string_view>

// Tells the user on standard error that the window cannot be opened (`reason` says why) and
// how to run the tool without it. Free of Qt, so that a build without the window front end
// reports the same way.
void report_no_window(std::string_view reason);

// The exit status of a window-mode run that could not open its window.
inline constexpr int NO_WINDOW_STATUS = 1;
