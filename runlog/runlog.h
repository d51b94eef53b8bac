#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class LogView;

// Fixes the run's log file name from the current local time. Called once at start, before
// anything is logged. The file lives in `dir`: DATA_DIR, which is the program directory
// unless that cannot be written.
void init_log_file(const std::filesystem::path& dir);

// The full path of the run's log file. A second run started within the same second gets a
// name of its own (a numbered suffix): the first run's log is never overwritten.
std::filesystem::path log_file_path();

// Opens the log file from empty, writes the header line and closes it.
void start_log_file();

// Writes one stamped line to the log file, to standard output and, when given, to the
// window's log view. Safe to call from any thread; lines never interleave within a line.
// Bytes of `content` that are not UTF-8 are written as U+FFFD.
void log_info(std::string_view content, LogView* text_widget = nullptr);

// Writes text to standard output as it is, under the same lock as log lines, and flushes.
// For the console-only outputs (progress lines and the line end after a download).
void write_console(std::string_view text);

// A status line kept below the log lines on the console (the summary of several downloads
// at once): drawn in place with a carriage return, erased before each log line and drawn
// again after it, so that log lines stay whole and the status never leaves half lines.
// An empty text erases it for good.
void set_console_status(std::string_view text);

// The platform's text line end: "\r\n" on Windows, "\n" elsewhere.
std::string to_platform_line_ends(std::string_view text);
