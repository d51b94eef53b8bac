#include "feed/feed_json.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// The body is pure ASCII whatever the id holds: the two-character escapes where JSON has
// them, \u with lower-case digits for every other control character, DEL and beyond, and a
// surrogate pair above U+FFFF; "/" stays as it is.
TEST(FeedRequestBody, EscapesEveryCharacterOutsidePrintableAscii) {
    const struct {
        std::string user_id;
        std::string body_start;
    } cases[] = {
        {"3x9k", R"({"user_id": "3x9k", )"},
        {"a\"b\\c/d", R"({"user_id": "a\"b\\c/d", )"},
        {"\b\f\n\r\t", R"({"user_id": "\b\f\n\r\t", )"},
        {"\x01\x1f\x7f"s + "\0"s, R"({"user_id": "\u0001\u001f\u007f\u0000", )"},
        {"é中😀 ", R"({"user_id": "\u00e9\u4e2d\ud83d\ude00 ", )"},
    };
    for (const auto& c : cases) {
        const std::string body = feed_request_body(c.user_id, Json(""));
        EXPECT_EQ(body, c.body_start + R"("pcursor": "", "page": "profile"})") << c.body_start;
    }
}

TEST(FeedRequestBody, TheCursorKeepsItsJsonType) {
    EXPECT_EQ(feed_request_body("u", Json(12)), R"({"user_id": "u", "pcursor": 12, "page": "profile"})");
    EXPECT_EQ(feed_request_body("u", Json(true)), R"({"user_id": "u", "pcursor": true, "page": "profile"})");
    EXPECT_EQ(feed_request_body("u", Json::parse(R"({"k": ["v", 1]})")),
              R"({"user_id": "u", "pcursor": {"k": ["v", 1]}, "page": "profile"})");
}

}  // namespace
