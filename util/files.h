#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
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

// Hands what was written to `file` to the disk itself (fsync, FlushFileBuffers), so that a
// power loss cannot leave it full of zeros afterwards. False with errno set on failure.
[[nodiscard]] bool flush_to_disk(std::FILE* file);

// The text of a C library error (errno), for messages.
std::string errno_text(int error_number);

// The text of a file-system or system error, for messages. On Windows the system's own
// wide-character message, so that a Chinese system's text reaches the log intact.
std::string error_text(const std::error_code& error);

// A whole file's bytes, or why they could not be read.
struct FileBytes {
    std::optional<std::string> bytes;
    bool opened = false;  // false: the open failed; true with no bytes: the read failed
    int error = 0;        // errno of the failure
};
FileBytes read_whole_file(const std::filesystem::path& path);
