#pragma once

#include <filesystem>
#include <vector>

// What differs between systems for cookie sources, one implementation per system
// (cookie_places_posix.cpp, cookie_places_win32.cpp).

// The folders where this system's Firefox keeps profiles.ini.
[[nodiscard]] std::vector<std::filesystem::path> firefox_roots_here();

// Whether users other than the owner may read the file (POSIX group or other read bits).
// Always false where permission bits do not tell (Windows).
[[nodiscard]] bool readable_by_others(const std::filesystem::path& file);
