#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// Text inside the program is UTF-8; these convert at the file-system boundary, so that a
// Chinese file name is the same name on every platform.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen with a UTF-8 aware path; `mode` as for fopen ("wb", "ab", "wbx", ...).
// Returns null and leaves errno set on failure.
FilePtr open_file(const std::filesystem::path& path, const char* mode);

// The text of the last C library error, for messages.
std::string errno_text(int error_number);
