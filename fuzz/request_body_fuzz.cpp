// The feed request body for any user id and cursor: printable ASCII on one line, lower-case
// \u escapes, the slash as it is, and nlohmann reads back the same three members in order.
#include "feed/feed_json.h"
#include "fuzz/fuzz_check.h"
#include "util/text.h"

namespace {

// Walks the body's escapes: every \u has four lower-case hexadecimal digits and no "\/".
void check_escapes(const std::string& body) {
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') continue;
        require(i + 1 < body.size(), "an escape is complete");
        const char kind = body[i + 1];
        require(std::string_view("\"\\bfnrtu").find(kind) != std::string_view::npos, "only the listed escapes");
        if (kind == 'u') {
            require(i + 5 < body.size(), "a \\u escape has four digits");
            for (size_t k = i + 2; k < i + 6; ++k)
                require((body[k] >= '0' && body[k] <= '9') || (body[k] >= 'a' && body[k] <= 'f'),
                        "\\u digits are lower-case hexadecimal");
            i += 5;
        } else {
            ++i;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [user_id, cursor_text] = split_at_nul(as_text(data, size));

    // The cursor is any JSON value a page could hold (as deep as a page may be), or text.
    Json pcursor = Json::parse(cursor_text, nullptr, false);
    if (pcursor.is_discarded()) pcursor = u32_to_utf8(utf8_to_u32(cursor_text));
    else if (const auto deep = parse_feed_body("{\"c\": " + std::string(cursor_text) + "}", ""); std::holds_alternative<ParseFailure>(deep))
        return 0;

    const std::string body = feed_request_body(user_id, pcursor);
    for (char c : body) require(c >= 0x20 && c < 0x7F, "the body is printable ASCII on one line");
    check_escapes(body);
    require(body.rfind("{\"user_id\": \"", 0) == 0, "the body begins with the user id");
    constexpr std::string_view tail = ", \"page\": \"profile\"}";
    require(body.size() >= tail.size() && body.compare(body.size() - tail.size(), tail.size(), tail) == 0,
            "the body ends with the page member");

    const Json back = Json::parse(body);
    std::vector<std::string> keys;
    for (const auto& [k, v] : back.items()) keys.push_back(k);
    require(keys == std::vector<std::string>{"user_id", "pcursor", "page"}, "three members in order");
    // Text that is not UTF-8 is sent with U+FFFD in place of each bad byte.
    require(back["user_id"] == u32_to_utf8(utf8_to_u32(user_id)), "the user id comes back");
    require(back["pcursor"] == pcursor, "the cursor comes back with its type");
    require(back["page"] == "profile", "the page member is profile");
    return 0;
}
