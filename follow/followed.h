#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "follow/follow_list.h"

// What a window shows of follow.txt and how it changes it; the drawing is each window's own.

// One row of a window's list: the creator and when its save folder was last synced cleanly
// ("" when never, or when the folder has no archive).
struct FollowedRow {
    Creator creator;
    std::string last_sync;
};

// The list as the file holds it now, each creator with its save folder's last clean sync
// (the folder as config.yaml names it for that id). Empty when there is no file; the
// warnings of a repeated id go to `warnings`.
struct FollowedRows {
    std::vector<FollowedRow> rows;
    std::vector<std::string> warnings;
    std::optional<std::string> error;  // the file exists but cannot be read
};
FollowedRows read_followed_rows(const std::filesystem::path& follow_file);

// The result of a change to the list: whether the file changed, and one line to log.
struct FollowEdit {
    bool changed = false;
    std::string message;
};

// Adds `creator` at the end of the file (creating it when missing), keeping every other line.
// An id that is empty, holds white space or begins with "#" cannot be written to the list.
FollowEdit follow_creator(const std::filesystem::path& follow_file, Creator creator);

// Removes the lines that list `id`, keeping every other line.
FollowEdit unfollow_creator(const std::filesystem::path& follow_file, const std::string& id);
