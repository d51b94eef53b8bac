#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A short note kept with a file but outside its bytes and outside its folder's listing: an
// extended attribute ("user." namespace) on POSIX systems, an alternate data stream on
// Windows. Where the file system keeps no such thing, writing quietly does nothing and
// reading finds nothing, so callers treat a note as a hint they may lack. Links at `path`
// are never followed.
std::optional<std::string> read_file_note(const std::filesystem::path& path, std::string_view name);
void write_file_note(const std::filesystem::path& path, std::string_view name, std::string_view value);
void remove_file_note(const std::filesystem::path& path, std::string_view name);
