/*
 * Checks that a configuration's naming, time and sidecar keys are accepted or refused with the
 * exact message, and that accepted ones convert to the right values. A table of JSON texts drives
 * the checker; plain tests cover the value readers and the comma-separated option. Messages are
 * compared whole, so rewording one means changing its row here.
 */
#include "config/library_keys.h"

#include <gtest/gtest.h>

namespace {

struct KeysCase {
    const char* name;
    std::string config;  // the keys as JSON (what the YAML reader gives)
    std::string error;   // empty: accepted
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeysCase.
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class CheckLibraryKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(CheckLibraryKeys, AcceptsOrNamesTheKey) {
    const KeysCase& c = GetParam();
    const auto error = check_library_keys(Config::parse(c.config));
    if (c.error.empty()) {
        // The streamed message is evaluated only when the expectation fails, which is exactly when
        // the optional holds a text to dereference.
        EXPECT_FALSE(error) << *error;
    } else {
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CheckLibraryKeys,
    testing::Values(
        KeysCase{"NoneGiven", "{}", ""},
        KeysCase{"NullsAreAbsent", R"({"file_name":null,"file_time":null,"metadata":null})", ""},
        KeysCase{"AllGiven", R"({"file_name":"{date}_{title}_{id}","file_time":"download","metadata":["nfo","cover"]})", ""},
        KeysCase{"EmptyList", R"({"metadata":[]})", ""},
        KeysCase{"NameNotText", R"({"file_name":5})", "配置项 file_name 必须是文本"},
        KeysCase{"NameUnknownField", R"({"file_name":"{title}_{id}_{views}"})",
                 "配置项 file_name 模板错误：不支持的占位符 {views}，只能使用 {title} {id} {date} {time} {user_id} {author}"},
        KeysCase{"NameLoneBrace", R"({"file_name":"{title_{id}"})",
                 "配置项 file_name 模板错误：不支持的占位符 {title_{id}，只能使用 {title} {id} {date} {time} {user_id} {author}"},
        KeysCase{"NameUnbalanced", R"({"file_name":"{id}}"})", "配置项 file_name 模板错误：单独的右花括号 '}'（位置 4）"},
        KeysCase{"NameWithoutId", R"({"file_name":"{date}_{title}"})",
                 "配置项 file_name 模板错误：必须含有 {id}，否则不同视频会得到同一个文件名"},
        KeysCase{"TimeUnknown", R"({"file_time":"modified"})", "配置项 file_time 必须是 publish 或 download，实际是：\"modified\""},
        KeysCase{"TimeNotText", R"({"file_time":true})", "配置项 file_time 必须是 publish 或 download，实际是：true"},
        KeysCase{"MetadataNotAList", R"({"metadata":"nfo"})", "配置项 metadata 必须是列表，例如 [info_json, cover, nfo]"},
        KeysCase{"MetadataUnknown", R"({"metadata":["nfo","subtitles"]})",
                 "配置项 metadata 只能列出 info_json、cover、nfo，实际有：\"subtitles\""}));

TEST(LibraryKeys, ValuesOfACheckedFile) {
    const Config none = Config::object();
    EXPECT_EQ(file_time_of(none), FileTime::Publish);
    EXPECT_EQ(sidecars_of(none), Sidecars{});
    const Config given = Config::parse(R"({"file_time":"download","metadata":["nfo","info_json"]})");
    EXPECT_EQ(file_time_of(given), FileTime::Download);
    // The parentheses keep the commas inside the braces from being read as extra macro arguments.
    // The input names nfo before info_json, so list order plays no part.
    EXPECT_EQ(sidecars_of(given), (Sidecars{true, false, true}));
}

TEST(SidecarList, AsTheOptionGivesIt) {
    EXPECT_EQ(std::get<Sidecars>(parse_sidecar_list("info_json,cover,nfo")), (Sidecars{true, true, true}));
    EXPECT_EQ(std::get<Sidecars>(parse_sidecar_list("cover")), (Sidecars{false, true, false}));
    // Each text breaks a rule: an empty text or item, a trailing comma, a capital letter, a space
    // as separator, or a word that names no sidecar.
    for (const char* bad : {"", "cover,", "cover,,nfo", "Cover", "cover nfo", "all"})
        EXPECT_TRUE(std::holds_alternative<std::string>(parse_sidecar_list(bad))) << bad;
}

}  // namespace
