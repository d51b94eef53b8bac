#pragma once

#include <filesystem>
#include <string>
#include <string_view>

enum class PathStyle { Posix, Windows };

constexpr PathStyle NATIVE_PATH_STYLE =
#ifdef _WIN32
    PathStyle::Windows;
#else
    PathStyle::Posix;
#endif

// Makes `path` absolute against `cwd` and normalises it lexically (no file-system access, no
// links resolved): "." and ".." steps and repeated separators collapse; in Windows style the
// text is folded to lower case and "/" becomes "\"; trailing separators are stripped.
std::string normalize_path(std::string_view path, std::string_view cwd, PathStyle style);

// True when one entry of `path_list` (split at ";" or ":", empty entries kept and meaning
// `cwd`) names the same directory as `dir` after normalisation.
bool path_list_contains(std::string_view path_list, std::string_view dir, std::string_view cwd, PathStyle style);

// is_in_path: the test above against this process's PATH and working directory.
bool is_in_path(const std::filesystem::path& dir_path);
