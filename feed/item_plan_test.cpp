/*
 * Feeds single JSON elements to plan_feed_item and video_id_of and compares what comes back with
 * tables of expected values. The PlanCase rows run through one parameterized body that parses the
 * element, plans it and checks action, title, file name and address. Two plain tests loop over
 * their own tables: one for which ids count as ids, one for elements that must end in an
 * ItemFailure. Nothing is written or downloaded, since the save folder is used only as a path to
 * join names to.
 */
#include "feed/item_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "util/files.h"

namespace {

using Action = ItemPlan::Action;

// One row of the table. An empty `title` does not expect an empty title: it asks for the fallback,
// whose exact text depends on the clock. `file_name` and `url` are compared only when `action` is
// Fetch, so other rows leave them empty.
struct PlanCase {
    const char* name;
    std::string item;  // one element of `feeds`, as JSON
    long long page_num = 1;
    std::size_t position = 0;
    Action action = Action::Fetch;
    std::string title;      // empty: the fallback title
    std::string file_name;  // Fetch only
    std::string url;        // Fetch only
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in place of a dump
// of its bytes, so it has to stay in the namespace of PlanCase.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

// Repeats the whole string, so a character of several UTF-8 bytes stays intact: repeat("长", 82) is
// 82 characters and 246 bytes.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class PlanFeedItem : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanFeedItem, NamesOneFileInsideTheSaveFolder) {
    const PlanCase& c = GetParam();
    const ItemPlan plan = plan_feed_item(Json::parse(c.item), c.page_num, c.position);
    EXPECT_EQ(plan.action, c.action);
    // rfind with start position 0 can match only at the very beginning, which makes it a prefix
    // test; the digits after the prefix change with the time.
    if (c.title.empty()) EXPECT_EQ(plan.video_title.rfind("无标题_", 0), 0u) << plan.video_title;
    else EXPECT_EQ(plan.video_title, c.title);
    // The name and address are filled for Fetch only, so the checks below would mean nothing for a
    // skipped element.
    if (c.action != Action::Fetch) return;
    EXPECT_EQ(plan.file_name, c.file_name);
    EXPECT_EQ(plan.video_url, c.url);
    // Whatever the feed says, the file is one plain name directly inside the save folder.
    const std::filesystem::path save_dir = "/save/dir";
    // A separator left in the name would make the joined path deeper and its parent something
    // other than the save folder.
    EXPECT_EQ((save_dir / path_from_utf8(plan.file_name)).parent_path(), save_dir);
    // size() counts bytes, not characters, and the limit of 255 is in bytes.
    EXPECT_LE(plan.file_name.size(), 255u);
}

// The name is title, "_", id and ".mp4", and only the title is shortened to fit. For the
// 150-character Chinese caption, 82 characters take 246 bytes and "_v1.mp4" takes 7, together 253;
// an 83rd character would make 256. The title itself still keeps 100 characters. With "." as both
// caption and id the parts join to "._..mp4".
INSTANTIATE_TEST_SUITE_P(
    Items, PlanFeedItem,
    testing::Values(
        PlanCase{"typical", R"({"photo": {"caption": "第一个 视频", "id": "3xabc", "photoUrls": [{"url": "https://v/1.mp4"}, {"url": "https://v/other"}]}})",
                 1, 0, Action::Fetch, "第一个 视频", "第一个 视频_3xabc.mp4", "https://v/1.mp4"},
        PlanCase{"h265_when_first_list_is_blank", R"({"photo": {"caption": "c", "id": 7, "photoUrls": [], "photoH265Urls": [{"url": "https://v/h265"}]}})",
                 1, 0, Action::Fetch, "c", "c_7.mp4", "https://v/h265"},
        PlanCase{"no_id_uses_page_and_position", R"({"photo": {"caption": "c", "photoUrls": [{"url": "u"}]}})",
                 2, 2, Action::Fetch, "c", "c_video_2_2.mp4", "u"},
        // Null and empty ids name no video: their files are named by their place, as
        // without an id, so that two of them never share one.
        PlanCase{"null_id_is_no_id", R"({"photo": {"caption": "c", "id": null, "photoUrls": [{"url": "u"}]}})",
                 3, 1, Action::Fetch, "c", "c_video_3_1.mp4", "u"},
        PlanCase{"empty_id_is_no_id", R"({"photo": {"caption": "c", "id": "", "photoUrls": [{"url": "u"}]}})",
                 3, 4, Action::Fetch, "c", "c_video_3_4.mp4", "u"},
        PlanCase{"id_cannot_climb_out", R"({"photo": {"caption": "c", "id": "../../etc/passwd", "photoUrls": [{"url": "u"}]}})",
                 1, 0, Action::Fetch, "c", "c_....etcpasswd.mp4", "u"},
        PlanCase{"id_loses_separators_and_controls", R"({"photo": {"caption": "c", "id": "a\\b\u0000c\u0001d:e|f\u007f*?\"<>", "photoUrls": [{"url": "u"}]}})",
                 1, 0, Action::Fetch, "c", "c_abcdef.mp4", "u"},
        PlanCase{"caption_cannot_climb_out", R"({"photo": {"caption": "../../..\\tmp/x\u0000", "id": "1", "photoUrls": [{"url": "u"}]}})",
                 1, 0, Action::Fetch, "......tmpx", "......tmpx_1.mp4", "u"},
        PlanCase{"dots_alone_are_not_a_folder_step", R"({"photo": {"caption": ".", "id": ".", "photoUrls": [{"url": "u"}]}})",
                 1, 0, Action::Fetch, ".", "._..mp4", "u"},
        PlanCase{"long_ascii_caption_keeps_100", R"({"photo": {"caption": ")" + std::string(300, 'a') + R"(", "id": "v1", "photoUrls": [{"url": "u"}]}})",
                 1, 0, Action::Fetch, std::string(100, 'a'), std::string(100, 'a') + "_v1.mp4", "u"},
        // 100 Chinese characters are 300 bytes: the title gives way so the name fits in 255.
        PlanCase{"long_chinese_caption_fits_255_bytes", R"({"photo": {"caption": ")" + repeat("长", 150) + R"(", "id": "v1", "photoUrls": [{"url": "u"}]}})",
                 1, 0, Action::Fetch, repeat("长", 100), repeat("长", 82) + "_v1.mp4", "u"},
        PlanCase{"no_photo_no_address", R"({"other": 1})", 1, 0, Action::NoAddress, "", "", ""},
        PlanCase{"no_address", R"({"photo": {"caption": "c", "id": "1", "photoUrls": [], "photoH265Urls": null}})",
                 1, 0, Action::NoAddress, "c", "", ""},
        PlanCase{"blank_url", R"({"photo": {"caption": "c", "id": "1", "photoUrls": [{"url": ""}]}})",
                 1, 0, Action::NoUrl, "c", "", ""},
        PlanCase{"missing_url", R"({"photo": {"caption": "c", "id": "1", "photoUrls": [{"cdn": "x"}]}})",
                 1, 0, Action::NoUrl, "c", "", ""}));

// Only absent, null and empty ids count as none. "0" and a single space are real ids, and the
// number 7 becomes the text "7".
TEST(VideoIdOf, NullAndEmptyIdsAreNoIds) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"({"photo": {"id": "3xabc"}})", "3xabc"},
        {R"({"photo": {"id": 7}})", "7"},
        {R"({"photo": {"id": "0"}})", "0"},
        {R"({"photo": {"id": " "}})", " "},
        {R"({"photo": {}})", std::nullopt},
        {R"({"photo": {"id": null}})", std::nullopt},
        {R"({"photo": {"id": ""}})", std::nullopt},
        {R"({"other": 1})", std::nullopt},
    };
    for (const auto& [item, id] : cases) EXPECT_EQ(video_id_of(Json::parse(item)), id) << item;
}

// Each row pairs an element with a fragment its failure text must contain, so the rest of the
// wording may change freely. The last row has an id of 300 bytes: an id is not cut as a title is,
// so no name within 255 bytes can be made and the item fails.
TEST(PlanFeedItemFailures, MalformedElementsFailTheItem) {
    const std::pair<std::string, std::string> cases[] = {
        {R"("text")", "不是JSON对象"},
        {R"([1])", "不是JSON对象"},
        {R"({"photo": null})", "photo"},
        {R"({"photo": [1]})", "photo"},
        {R"({"photo": {"caption": 5}})", "caption"},
        {R"({"photo": {"caption": "c", "photoUrls": "https://v/1"}})", "不是数组"},
        {R"({"photo": {"caption": "c", "photoUrls": {"url": "u"}}})", "不是数组"},
        {R"({"photo": {"caption": "c", "photoUrls": ["https://v/1"]}})", "记录"},
        {R"({"photo": {"caption": "c", "photoUrls": [{"url": 5}]}})", "不是文本"},
        {R"({"photo": {"caption": "c", "id": ")" + std::string(300, 'x') + R"(", "photoUrls": [{"url": "u"}]}})", "过长"},
    };
    for (const auto& [item, needle] : cases) {
        // Stays empty when nothing is thrown, which keeps a missing failure apart from a failure
        // with an empty text.
        std::optional<std::string> failure;
        try {
            (void)plan_feed_item(Json::parse(item), 1, 0);
        } catch (const ItemFailure& f) {
            failure = f.text;
        }
        // ASSERT rather than EXPECT, because the next check dereferences the optional. The element
        // is cut to 80 bytes to keep the message for the long id short.
        ASSERT_TRUE(failure) << item.substr(0, 80);
        EXPECT_NE(failure->find(needle), std::string::npos) << *failure;
    }
}

}  // namespace
