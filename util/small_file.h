#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "util/files.h"

// A small file from outside (follow.txt, a cookies file, Firefox's profiles.ini) is read whole,
// but never past MAX_SMALL_FILE bytes: far more than any real one holds, and a device or a
// runaway file named by mistake cannot fill the memory.
inline constexpr std::size_t MAX_SMALL_FILE = 4 * 1024 * 1024;

// read_whole_file, stopped once the file has given more than `most` bytes: then no bytes,
// `opened` true and `error` EFBIG.
FileBytes read_file_up_to(const std::filesystem::path& path, std::size_t most);

// read_file_up_to(path, MAX_SMALL_FILE).
FileBytes read_small_file(const std::filesystem::path& path);

// Why `file` has no bytes, for a line that names it: "文件过大，超过 4 MiB" for one past the
// limit, else the text of its error.
std::string small_file_failure(const FileBytes& file);
