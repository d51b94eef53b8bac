/*
 * Checks file naming from the template text to the finished name. One table drives parsing and
 * rendering together and holds the names made to the limits of 255; a second lists templates the
 * parser must refuse. Another test compares the default template with video_file_name over titles
 * and ids on both sides of the limit. The last plans a feed item without a caption and checks the
 * text around its title.
 */
#include "feed/file_name.h"

#include <gtest/gtest.h>

#include <ctime>

#include "config/name_template.h"
#include "feed/item_plan.h"
#include "util/text.h"

namespace {

// 2024-03-05 12:34:56 UTC: noon, so the local date is the same in every zone of whole hours
// from -11 to +11.
constexpr std::int64_t NOON_MS = 1709642096000;

// Derives the expected text through the C library and not the code under test, so the time case
// holds in whatever zone the machine is set to. strftime returns the length written, which sizes
// the string.
std::string local(std::int64_t ms, const char* pattern) {
    const std::time_t t = ms / 1000;
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, pattern, std::localtime(&t)));
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

struct NameCase {
    const char* name;
    std::string file_name_key;
    NameFields fields;
    std::string expected;  // empty: no name can be made
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// Author comes before user_id here, the reverse of NameFields, which lets a row set the author
// alone; the return line puts them back in the struct's order.
NameFields fields(std::string title, std::string id, std::optional<std::int64_t> ms = NOON_MS,
                  std::string author = "作者", std::string user_id = "3x9k") {
    return NameFields{std::move(title), std::move(id), ms, std::move(user_id), std::move(author)};
}

class RenderFileName : public testing::TestWithParam<NameCase> {};

TEST_P(RenderFileName, FillsTheTemplateWithinOneNamesLimit) {
    const NameCase& c = GetParam();
    const auto pieces = parse_name_template(c.file_name_key);
    // Has to end the test on failure, since std::get below would throw for a refused template. The
    // TemplateError in the message is read only when the assertion fails.
    ASSERT_TRUE(std::holds_alternative<NameTemplate>(pieces)) << std::get<TemplateError>(pieces).text;
    const auto rendered = render_file_name(std::get<NameTemplate>(pieces), c.fields);
    if (c.expected.empty()) {
        EXPECT_FALSE(rendered) << rendered->name;
        return;
    }
    // ASSERT and not EXPECT, because the lines below dereference the result.
    ASSERT_TRUE(rendered);
    EXPECT_EQ(rendered->name, c.expected);
    EXPECT_LE(rendered->name.size(), 255u);
    EXPECT_LE(utf16_length(utf8_to_u32(rendered->name)), 255u);
    EXPECT_TRUE(rendered->name.ends_with(".mp4"));
}

const std::string LONG_TITLE = repeat("长", 100);  // 300 bytes
const std::string LONG_AUTHOR = repeat("作", 100);

// The long rows sit at the byte limit. TitleCutFirst: 81 × 3 + 1 + 3 + 8 = 255.
// TitleCutKeepsTheAuthor: 7 + 80 × 3 + 8 = 255. DefaultCutAsBefore: 82 × 3 + 8 = 254, where one
// more character would make 257. IdTooLong: t_ with 252 digits and .mp4 is 258, and the title is
// already down to one character.
INSTANTIATE_TEST_SUITE_P(
    Templates, RenderFileName,
    testing::Values(
        NameCase{"DefaultIsTitleUnderscoreId", "{title}_{id}", fields("标题", "abc"), "标题_abc.mp4"},
        NameCase{"Date", "{date}_{title}_{id}", fields("标题", "abc"), "2024-03-05_标题_abc.mp4"},
        NameCase{"Time", "{date} {time} {id}", fields("t", "abc"),
                 "2024-03-05 " + local(NOON_MS, "%H%M%S") + " abc.mp4"},
        NameCase{"NoPublishTime", "{date}_{time}_{id}", fields("t", "abc", std::nullopt), "0000-00-00_000000_abc.mp4"},
        NameCase{"UserId", "{user_id}-{id}", fields("t", "abc"), "3x9k-abc.mp4"},
        NameCase{"UserIdCannotAddAFolder", "{user_id}-{id}", fields("t", "abc", NOON_MS, "a", "../x/y"), "..xy-abc.mp4"},
        NameCase{"Author", "[{author}] {title} {id}", fields("标题", "abc"), "[作者] 标题 abc.mp4"},
        NameCase{"AuthorWithReservedCharacters", "{author}_{id}", fields("t", "abc", NOON_MS, "a<b>:c/d\\e|f?*\"\n g"),
                 "abcdef g_abc.mp4"},
        NameCase{"EmptyAuthor", "{author}_{id}", fields("t", "abc", NOON_MS, ""), "_abc.mp4"},
        NameCase{"Braces", "{{{id}}}", fields("t", "abc"), "{abc}.mp4"},
        NameCase{"TitleCutFirst", "{author}_{title}_{id}", fields(LONG_TITLE, "abc", NOON_MS, LONG_AUTHOR),
                 // 300 bytes of author, then "_" + the title's first character + "_abc.mp4" is
                 // still too long: the author gives way too, after the title has.
                 repeat("作", 81) + "_长_abc.mp4"},
        NameCase{"TitleCutKeepsTheAuthor", "{author}_{title}_{id}", fields(LONG_TITLE, "abc", NOON_MS, "作者"),
                 "作者_" + repeat("长", 80) + "_abc.mp4"},
        NameCase{"DefaultCutAsBefore", "{title}_{id}", fields(LONG_TITLE, "abc"), repeat("长", 82) + "_abc.mp4"},
        NameCase{"IdTooLong", "{title}_{id}", fields("t", repeat("9", 252)), ""}));

TEST(RenderFileName, DefaultTemplateGivesTodaysNames) {
    const auto pieces = std::get<NameTemplate>(parse_name_template(DEFAULT_FILE_NAME));
    // Titles of one, three and four bytes a character meet ids that leave ample room, little or
    // none. With 200 digits, 50 bytes remain for the title: 16 of 长, 12 of 😀 or 50 of a. With 251
    // digits the tail alone is 256 bytes, so both functions must give nothing.
    for (const std::string& title : {std::string("标题"), LONG_TITLE, repeat("😀", 100), repeat("a", 100)})
        for (const std::string& id : {std::string("abc"), repeat("9", 200), repeat("9", 251)}) {
            const auto old_name = video_file_name(title, id);
            const auto rendered = render_file_name(pieces, fields(title, id));
            // Presence must agree before the names are compared, as `rendered` is dereferenced on
            // the strength of old_name alone.
            ASSERT_EQ(old_name.has_value(), rendered.has_value()) << title << " " << id;
            if (old_name) {
                EXPECT_EQ(rendered->name, *old_name);
            }
        }
}

struct TemplateErrorCase {
    const char* name;
    std::string text;
};

void PrintTo(const TemplateErrorCase& c, std::ostream* os) { *os << c.name; }

class BadNameTemplate : public testing::TestWithParam<TemplateErrorCase> {};

TEST_P(BadNameTemplate, IsRefused) {
    EXPECT_TRUE(std::holds_alternative<TemplateError>(parse_name_template(GetParam().text))) << GetParam().text;
}

// The rows cover an unknown or empty field, a brace left unpaired, a template without {id},
// characters that cannot stand in a file name, and a format after the field name.
INSTANTIATE_TEST_SUITE_P(Templates, BadNameTemplate,
                         testing::Values(TemplateErrorCase{"UnknownField", "{title}_{id}_{views}"},
                                         TemplateErrorCase{"EmptyField", "{}_{id}"},
                                         TemplateErrorCase{"LoneOpening", "{title_{id}"},
                                         TemplateErrorCase{"LoneClosing", "title}_{id}"},
                                         TemplateErrorCase{"NoId", "{date}_{title}"},
                                         TemplateErrorCase{"Folder", "{date}/{id}"},
                                         TemplateErrorCase{"Reserved", "{date}:{id}"},
                                         TemplateErrorCase{"FormatSpec", "{id:>5}"}));

// An untitled video is found again by what stands around its title, whatever the template.
TEST(UntitledFrame, IsWhatSurroundsTheTitle) {
    const auto pieces = std::get<NameTemplate>(parse_name_template("{date}_{title}_{id}"));
    // Naming holds a pointer to the template, so `pieces` must outlive both it and the plan made
    // from it.
    const Naming naming{&pieces, "3x9k"};
    const Json item = Json::parse(R"({"photo":{"id":"v1","timestamp":1709642096000,"photoUrls":[{"url":"http://h/v"}]}})");
    // The photo has no caption, so the plan carries a substitute title. Page 1 and position 0 play
    // no part in the name because the id is present.
    const ItemPlan plan = plan_feed_item(item, 1, 0, naming);
    ASSERT_TRUE(plan.untitled);
    const auto frame = untitled_frame(plan);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->before, "2024-03-05_");
    EXPECT_EQ(frame->after, "_v1.mp4");
    // Holds whatever the substitute title is: the three parts must join into the planned name
    // without gap or overlap.
    EXPECT_EQ(frame->before + plan.video_title + frame->after, plan.file_name);
}

}  // namespace
