#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "cookies/cookie_jar.h"

// The cookies a Firefox profile keeps in cookies.sqlite (session cookies are not among them:
// Firefox keeps those in memory).
struct FirefoxCookies {
    std::vector<Cookie> cookies;  // oldest first, expired ones too
    int containers = 0;           // cookies of container tabs and other partitions, left out
    std::vector<std::string> public_suffix;  // domains of cookies left out for being public suffixes
};

// Reads the profile's cookies without touching the profile and without writing anything
// anywhere: cookies.sqlite and its -wal file (where a running Firefox keeps its newest
// changes) are read into memory at one moment, the WAL's committed frames are replayed onto
// the pages there, and the result is opened from memory and checked whole before its rows are
// read. A Firefox that writes while the files are read makes a pair that may not belong
// together: it is read again, a few times. The error text names the database and why it
// cannot be used. `between_reads` runs between reading the database and its WAL, at every
// attempt (a place for tests to write as Firefox would).
[[nodiscard]] std::variant<FirefoxCookies, std::string> read_firefox_cookies(
    const std::filesystem::path& profile_dir, const std::function<void()>& between_reads = {});
