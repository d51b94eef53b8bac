// A feed response body as the crawl handles it, without the network: parsing, the result and
// feeds checks, every item's plan, and the next cursor. Every file name stays one plain name
// inside the save folder; the next request body is pure ASCII and gives the cursor back.
#include <filesystem>

#include "feed/item_plan.h"
#include "feed/feed_json.h"
#include "fuzz/fuzz_check.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// The first input byte, modulo the number of entries, picks one of these, so the same body can be
// tried under different declared charsets. With six entries, byte 7 picks index 1.
constexpr std::string_view CONTENT_TYPES[] = {
    "",
    "application/json; charset=utf-8",
    "text/json; charset=\"ISO-8859-1\"",
    "application/json; charset=gbk",
    "application/json; charset=UTF-16",
    "application/json; charset=Shift_JIS",
};

void check_file_name(const std::string& name) {
    require(is_valid_utf8(name), "the file name is UTF-8");
    // For example, 83 three-byte characters and ".mp4" make 253 bytes and pass, while 84 make 256
    // and fail.
    require(name.size() <= 255, "the file name fits in 255 bytes");
    require(utf16_length(utf8_to_u32(name)) <= 255, "the file name fits in 255 UTF-16 units");
    // The size test refuses a bare ".mp4" and also keeps size() - 4 from wrapping around on a
    // shorter name.
    require(name.size() > 4 && name.compare(name.size() - 4, 4, ".mp4") == 0, "the file name ends with .mp4");
    for (char32_t c : utf8_to_u32(name))
        require(c > 0x1F && c != 0x7F && std::u32string_view(U"\\/:*?\"<>|").find(c) == std::u32string_view::npos,
                "the file name holds no control character and none of \\ / : * ? \" < > |");
    const std::filesystem::path save_dir = "/save/dir";
    // Joining shows what the name does as a path: an absolute one would replace save_dir, and one
    // with a separator would get another parent.
    const std::filesystem::path file = save_dir / path_from_utf8(name);
    require(file.parent_path() == save_dir, "the file lies directly inside the save folder");
    require(file.filename() != "." && file.filename() != "..", "the file name is not a folder step");
}

// What a line shows of the service's text moves no cursor and cuts no line short.
void check_shown(const std::string& text, const char* what) {
    require(is_valid_utf8(text), what);
    // Besides the controls below 0x20 and DEL, this refuses 0x80 to 0x9F, the C1 controls, which
    // some terminals obey.
    for (char32_t c : utf8_to_u32(text)) require(c > 0x1F && c != 0x7F && (c < 0x80 || c > 0x9F), what);
}

// The title must hold for every plan, but only a Fetch plan has to carry an address and a file
// name.
void check_plan(const ItemPlan& plan) {
    require(is_valid_utf8(plan.video_title) && !plan.video_title.empty(), "the title is UTF-8 and not empty");
    if (plan.action != ItemPlan::Action::Fetch) return;
    require(!plan.video_url.empty(), "an item to fetch has an address");
    check_file_name(plan.file_name);
}

void check_next_request(const Json& pcursor) {
    check_shown(cursor_text(pcursor), "the cursor shown in the banner is UTF-8 without control characters");
    const std::string body = feed_request_body("3x9k", pcursor);
    for (char c : body) require(c >= 0x20 && c < 0x7F, "the request body is printable ASCII");
    const Json back = Json::parse(body);
    // The comparison is between JSON values, not their text, so a null cursor that came back as ""
    // would fail. The size test rules out an extra member.
    require(back.size() == 3 && back["pcursor"] == pcursor, "the request body gives the cursor back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first two bytes choose the content type and the page number; the rest is the body, which
    // may be empty.
    if (size < 2) return 0;
    const std::string_view content_type = CONTENT_TYPES[data[0] % std::size(CONTENT_TYPES)];
    // Page numbers run from 1 to 256: byte 0 gives page 1 and byte 255 gives page 256.
    const long long page_num = 1 + data[1];
    const std::string body(as_text(data + 2, size - 2));

    auto parsed = parse_feed_body(body, content_type);
    if (const auto* failure = std::get_if<ParseFailure>(&parsed)) {
        require(!failure->text.empty(), "a page failure says why");
        return 0;
    }
    const Json& response = std::get<Json>(parsed);
    require(response.is_object(), "a parsed page is an object");
    check_shown(render_response(response), "the response as shown is UTF-8 without control characters");
    if (!result_is_one(response)) return 0;
    // Blank feeds skip the items but not the cursor check below.
    if (!member_is_blank(response, "feeds")) {
        const Json& feeds = response["feeds"];
        if (!feeds.is_array()) return 0;  // a page failure
        for (std::size_t position = 0; position < feeds.size(); ++position) {
            // The try stands inside the loop, so one failed item does not keep the later ones from
            // being checked. Only ItemFailure is caught; another exception type would escape and
            // end the run as a finding.
            try {
                check_plan(plan_feed_item(feeds[position], page_num, position));
            } catch (const ItemFailure& f) {
                require(!f.text.empty(), "an item failure says why");
            }
        }
    }
    const auto next = response.find("pcursor");
    // A response without a cursor is checked as if it held empty text.
    check_next_request(next == response.end() ? Json("") : *next);
    return 0;
}
