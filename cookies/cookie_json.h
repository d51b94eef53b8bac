#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "cookies/cookie_jar.h"

// The JSON that browsers' cookie export extensions write: an array of objects with `name`,
// `value`, `domain`, `path`, `expirationDate` (Unix seconds, perhaps with a fraction),
// `hostOnly`, `secure` and `session`; or an object whose `cookies` member is such an array
// (the shape automation tools save, with `expires` for the expiry, -1 for a session cookie).
// Other members (`id`, `storeId`, `sameSite`, `httpOnly`, …) are ignored.
struct JsonCookies {
    std::vector<Cookie> cookies;  // every readable cookie in the order of the text, expired ones too
    int unreadable = 0;           // elements that are not a cookie this program can send
};

// nullopt when the text is not JSON of either shape (an empty array is of the first shape). A
// cookie is held to the same rules as a line of a cookies.txt file: one that such a line
// could not carry is counted as unreadable.
[[nodiscard]] std::optional<JsonCookies> parse_json_cookies(std::string_view text);
