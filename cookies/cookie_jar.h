#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/http.h"

// Cookies read from a source outside the program (a cookies.txt file, a browser's profile)
// and the rules that choose which of them a request carries. The program never learns a
// cookie from a response: the jar only holds what the source gave at the start of a crawl.

struct Cookie {
    std::string domain;     // lower case, without a leading dot
    bool host_only = true;  // for exactly `domain`; otherwise also for its sub-domains
    std::string path = "/";
    bool secure = false;    // only over HTTPS
    std::int64_t expiry = 0;  // Unix seconds; 0 for a session cookie, which does not expire here
    std::string name;
    std::string value;      // never logged, shown or put into an error text
};

using CookieJar = std::vector<Cookie>;

// More cookies than this for one request means a wrong source rather than a real session.
constexpr std::size_t MAX_COOKIES_PER_REQUEST = 150;

// Where a request goes, as far as cookies care.
struct RequestTarget {
    bool https = false;
    std::string host;  // lower case, without port or brackets
    std::string path;  // begins with "/"; no query
};

// The target of an http or https address, read as libcurl reads it (so "0x7f000001" is
// 127.0.0.1 and "%6b.com" is k.com, as the request goes); nullopt for anything else.
[[nodiscard]] std::optional<RequestTarget> request_target(std::string_view url);

// Why a cookie that a source holds is never sent.
enum class CookieRefusal {
    None,          // it may be sent
    Malformed,     // a field is missing, or holds bytes that would split or end a Cookie header
    PublicSuffix,  // its domain is one under which anyone may register names ("com", "co.uk")
};

// The one rule for every cookie source: what a cookie must be to be sent at all.
[[nodiscard]] CookieRefusal refusal_of(const Cookie& cookie);

[[nodiscard]] bool is_expired(const Cookie& cookie, std::int64_t now);

// Whether the cookie belongs to the target by domain, path and scheme, expired or not.
[[nodiscard]] bool applies_to(const Cookie& cookie, const RequestTarget& target);

// The cookies a request to `target` carries at `now`: those that apply, have not expired and
// are not refused,
// longer paths first and otherwise in the jar's order, at most MAX_COOKIES_PER_REQUEST.
[[nodiscard]] std::vector<const Cookie*> cookies_for(const CookieJar& jar, const RequestTarget& target,
                                                     std::int64_t now);

// "name=value; name2=value2".
[[nodiscard]] std::string cookie_header_value(const std::vector<const Cookie*>& cookies);

// `headers` with any Cookie header replaced by the jar's cookies for `url` (in the place the
// first one had, else at the end); without a cookie for it, no Cookie header at all.
[[nodiscard]] std::vector<http::Header> with_cookies(std::vector<http::Header> headers, const CookieJar& jar,
                                                     std::string_view url, std::int64_t now);
