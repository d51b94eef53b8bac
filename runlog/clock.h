#pragma once

#include <chrono>
#include <string>

// Local date and time as "YYYY-MM-DD HH:MM:SS".
std::string local_time_text(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// Local date and time as "YYYYMMDD_HHMMSS", as used in the log file name.
std::string local_time_compact(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// "[" + local_time_text() + "]"
std::string log_stamp();

// Local date and time of `when` in strftime's `pattern`, e.g. "%Y-%m-%d".
std::string local_time_formatted(std::chrono::system_clock::time_point when, const char* pattern);
