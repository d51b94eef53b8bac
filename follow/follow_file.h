#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "follow/follow_list.h"
#include "follow/follow_text.h"

// follow.txt lives beside config.yaml (DATA_DIR): the program's folder, or the per-user folder
// when that one is in use. It is read afresh at each run; the program writes it only when the
// window's list is changed. At most MAX_SMALL_FILE bytes of it are read.

std::filesystem::path follow_file_path();

// Why the list could not be read, as one message that names the path where it was looked for.
struct FollowFileError {
    std::string message;
};

[[nodiscard]] std::variant<FollowList, FollowFileError> read_follow_file(const std::filesystem::path& path);

// The file's text as it stands: empty when there is no file yet; otherwise why it cannot be
// read (a failed read, too big, not UTF-8 nor UTF-16 with a byte-order mark).
[[nodiscard]] std::variant<FollowText, std::string> follow_file_text(const std::filesystem::path& path);

// What came of an edit of the list.
struct FollowFileEdit {
    bool changed = false;
    std::optional<std::string> error;  // why the file could not be read or written
};

// Gives `edit` the list's text (empty when there is no file yet) and writes what it returns
// back in the file's own encoding, as a user's file is edited (system/user_file.h): under the
// lock around the whole read-edit-write, through a link, keeping the mode. The file is left
// alone when the text is unchanged.
[[nodiscard]] FollowFileEdit edit_follow_file(const std::filesystem::path& path,
                                              const std::function<std::string(const std::string&)>& edit);
