#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "cookies/cookie_jar.h"

// The cookies a Firefox profile keeps in cookies.sqlite (session cookies are not among them:
// Firefox keeps those in memory).
struct FirefoxCookies {
    std::vector<Cookie> cookies;  // oldest first, expired ones too
    int containers = 0;           // cookies of container tabs and other partitions, left out
};

// Reads the profile's cookies without touching the profile: cookies.sqlite and its -wal file
// (where a running Firefox keeps its newest changes) are copied into a private temporary
// folder, the copy is opened so that SQLite replays the WAL into it, and the folder is removed
// again. The error text names the database and why it cannot be used.
[[nodiscard]] std::variant<FirefoxCookies, std::string> read_firefox_cookies(const std::filesystem::path& profile_dir);
