#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cookies/cookie_jar.h"

// What people have on the clipboard when asked for their login: the value of a Cookie header
// (with or without "Cookie:" before it), the text of a cookies.txt file, or the JSON of a
// browser's cookie export extension.

enum class PasteFormat { Empty, Header, Netscape, Json, Unknown };

struct PastedCookies {
    PasteFormat format = PasteFormat::Empty;
    std::vector<Cookie> cookies;  // a header's cookies have no domain: they go wherever the header goes
    std::string header;           // a header's value as it is to be saved, without "Cookie:"
    int unreadable = 0;           // lines (cookies.txt) or elements (JSON) that are no usable cookie
};

[[nodiscard]] PastedCookies recognise_pasted_cookies(std::string_view text);

// The one line shown under the box: the format, how many cookies, how many of them a request
// to the feed (`feed_url`, api_url; empty when unknown) carries, the earliest expiry among
// those. Never a value. `now` in Unix seconds.
[[nodiscard]] std::string pasted_cookies_summary(const PastedCookies& pasted, std::string_view feed_url, std::int64_t now);

// A date as the dialogs show it: "12 月 20 日", with the year when it is not the year of `now`.
[[nodiscard]] std::string cookie_date_text(std::int64_t unix_seconds, std::int64_t now);

// The cookies that belong to a request to `url`, expired ones too (all of them when the
// address cannot be read).
[[nodiscard]] std::vector<const Cookie*> cookies_for_feed(const std::vector<Cookie>& cookies, std::string_view url);

// The text of a cookies.txt file holding `cookies`.
[[nodiscard]] std::string netscape_text(const std::vector<Cookie>& cookies);
