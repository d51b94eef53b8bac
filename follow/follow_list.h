#pragma once

#include <string>
#include <string_view>
#include <vector>

// The list of followed creators, follow.txt: UTF-8 (a byte-order mark is fine), Windows or
// Unix line ends, one creator per line: the user id, then optionally white space and a name
// for people to read. "#" at the start of a line or after white space starts a comment;
// blank lines are ignored. The id is what is used; the name only shows in messages.

struct Creator {
    std::string id;
    std::string name;  // empty when the line gives none
};

struct FollowList {
    std::vector<Creator> creators;  // in file order, each id once
    // One "[WARN]" line, naming the line, for each line whose id was already listed or cannot
    // be a user id (config/user_id.h); such lines are ignored.
    std::vector<std::string> warnings;
};

[[nodiscard]] FollowList parse_follow_list(std::string_view text);

// How a creator is named in messages: "name（id）", or the id alone.
std::string creator_label(const Creator& creator);

// Edits of the file's text that keep every other line (comments, blank lines, the order, the
// byte-order mark and the line ends) exactly as they were.

// Appends a line for `creator` at the end, in the line end the text already uses (the
// platform's when it has none). The text unchanged when the id is listed already.
[[nodiscard]] std::string add_to_follow_list(std::string_view text, const Creator& creator);

// Removes every line that lists `id`. The text unchanged when none does.
[[nodiscard]] std::string remove_from_follow_list(std::string_view text, std::string_view id);
