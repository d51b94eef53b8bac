#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "config/config.h"

using Json = nlohmann::ordered_json;

// The feed request body: {"user_id": ..., "pcursor": ..., "page": "profile"} on one line,
// ", " and ": " as separators, pure ASCII (every character from U+007F up and every control
// character escaped, lower-case \u escapes, surrogate pairs above U+FFFF, "/" as it is).
// `pcursor` keeps the JSON type the previous response gave it.
std::string feed_request_body(std::string_view user_id, const Json& pcursor);

// A value that counts as absent: null, false, 0, "", [] or {} (or missing, for members).
bool is_blank(const Json& value);
bool member_is_blank(const Json& object, const char* name);

// `result` equal to the number 1 (1.0 and true count; the text "1" does not).
bool result_is_one(const Json& response);

// A feed page larger than this is not a feed page, neither as it arrives nor as UTF-8 text.
constexpr std::size_t MAX_FEED_BODY = 64 * 1024 * 1024;

// Parses a feed body: UTF-8 unless `content_type` names another character set, which is
// then converted (any set the platform's converter knows). Bytes that do not belong to the
// named set, an unknown name, text past MAX_FEED_BODY and nesting deeper than a few hundred
// levels are refused.
struct ParseFailure {
    std::string text;
};
[[nodiscard]] std::variant<Json, ParseFailure> parse_feed_body(const std::string& body, std::string_view content_type);

// The decoded response as readable text (non-ASCII shown as it is, not as escapes; control
// characters escaped, see shown_escaped).
std::string render_response(const Json& response);

// A cursor as shown in the page banner: text as it is (control characters escaped), anything
// else as JSON.
std::string cursor_text(const Json& pcursor);
