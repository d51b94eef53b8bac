#pragma once

#include <string_view>

#include "cookies/cookie_jar.h"

// A cookies.txt file as curl and the browsers' export extensions write it: one cookie per
// line, seven fields separated by TAB (domain, include-sub-domains flag, path, HTTPS-only
// flag, expiry in Unix seconds or 0, name, value). "#HttpOnly_" before the domain marks an
// HttpOnly cookie; other lines that begin with "#", and blank lines, are comments.
struct NetscapeFile {
    // A line whose cookie is for a public suffix: read, but never to be sent.
    struct SuffixLine {
        int line = 0;  // 1 for the file's first line
        std::string domain;
    };
    std::vector<Cookie> cookies;  // every readable cookie line in file order, expired ones too
    int unreadable = 0;           // lines that are neither a comment nor a cookie
    std::vector<SuffixLine> public_suffix;  // in file order; their cookies are not in `cookies`
    bool json = false;            // the file is JSON (another export format), not cookies.txt
};

// Lenient where that is harmless, as curl is: a UTF-8 byte-order mark, CRLF line ends, a last
// line without a line end, a leading dot on the domain, TRUE/FALSE in any letter case, an
// expiry with a fraction, six fields (an empty value). A line that cannot be read, or whose
// cookie could not be sent (refusal_of), is counted and skipped; one for a public suffix is
// named by its line number.
[[nodiscard]] NetscapeFile parse_netscape_cookies(std::string_view text);
