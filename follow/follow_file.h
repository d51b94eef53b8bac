#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "follow/follow_list.h"

// follow.txt lives beside config.yaml (DATA_DIR): the program's folder, or the per-user folder
// when that one is in use. It is read afresh at each run; the program writes it only when the
// window's list is changed.

std::filesystem::path follow_file_path();

// Why the list could not be read, as one message that names the path where it was looked for.
struct FollowFileError {
    std::string message;
};

[[nodiscard]] std::variant<FollowList, FollowFileError> read_follow_file(const std::filesystem::path& path);

// The file's text as it stands: empty when there is no file yet; nullopt when it exists but
// cannot be read.
[[nodiscard]] std::optional<std::string> follow_file_text(const std::filesystem::path& path);

// Writes `text` as the whole file, through a file beside it that replaces the old one, so that
// a reader never sees half a list. An error text when it cannot.
[[nodiscard]] std::optional<std::string> write_follow_file(const std::filesystem::path& path, const std::string& text);
