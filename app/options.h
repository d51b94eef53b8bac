#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/library_keys.h"
#include "cookies/cookie_source.h"

struct Options {
    std::vector<std::string> user_ids;  // every --user-id, in the order given; empty when none was
    long long max_pages = 0;             // 0 or less: no page limit
    bool no_gui = false;
    bool add_path = false;
    std::optional<int> jobs;     // --jobs: videos at once (1 to 8); absent: the configuration's
    std::optional<int> retries;  // --retries: further attempts (0 to 100); absent: the configuration's
    bool sync = false;  // --sync: sync mode, whatever config.yaml says
    std::optional<Sidecars> sidecars;  // --metadata: the files made beside each video, over `metadata`
    CookieOptions cookies;  // --cookies / --cookies-from-browser: win over config.yaml's keys
    bool all = false;   // --all (or --follow-file): every creator of the follow list
    std::optional<std::string> follow_file;  // --follow-file: the list to read instead of follow.txt
    bool minimized = false;  // --minimized: the window starts hidden in the notification area
    bool check = false;  // --check: only check the login of each creator named (-u or --all)
};

// Reads the command line. Help output and --version end the program with status 0; an
// option error prints the usage and an error line to standard error and ends it with status 2.
Options parse_command_line_args(int argc, char** argv);
