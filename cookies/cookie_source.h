#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "cookies/cookie_jar.h"

// Where a crawl's cookies come from when they do not come from headers.Cookie: a cookies.txt
// file or a Firefox profile, named on the command line (which wins) or in config.yaml
// (`cookies_file`, relative to config.yaml's folder; `cookies_from_browser`).
struct CookieOptions {
    std::optional<std::string> file;     // --cookies FILE, relative to the working folder
    std::optional<std::string> browser;  // --cookies-from-browser firefox[:PROFILE]
};

// Why `choice` does not name a usable browser: "firefox" or "firefox:PROFILE" (the browser's
// name in any letter case). nullopt when it does.
[[nodiscard]] std::optional<std::string> browser_choice_error(std::string_view choice);
// The PROFILE of a usable choice; empty for the default profile.
[[nodiscard]] std::string browser_profile(std::string_view choice);

// What the start of a crawl learns from its cookie source.
struct CookieStart {
    std::vector<std::string> lines;  // log lines, in order; counts and names, never a value
    std::optional<CookieJar> jar;    // the cookies to choose from; none without a source
    bool can_start = true;           // false: the source is unusable, or the feed's are all expired
};

// Reads the source named by `given` or, without one, by `config`, and checks the cookies for
// the feed address (`api_url`) at `now` (Unix seconds): a source that cannot be read or
// holds no cookie for the feed's host, or whose cookies for it have all expired, stops the
// crawl before it begins; one that expires within a day gets a warning. Without a source:
// no line, no jar, and headers.Cookie goes out as it always has.
[[nodiscard]] CookieStart start_cookie_source(const CookieOptions& given, const Config& config,
                                              const std::filesystem::path& config_dir, std::int64_t now);
