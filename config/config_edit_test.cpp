/*
 * Tests the config editor through its public functions. A table of whole texts and changes goes
 * through edit_config_text, and each row is judged either by the exact bytes returned or by the
 * refusal. Two further tests send single scalars through the YAML parser and back, and fill user
 * values into the embedded example.
 */
#include "config/config_edit.h"

#include <gtest/gtest.h>

#include "config/yaml_tree.h"

namespace {

using nlohmann::ordered_json;

// An empty `refused` means the row expects text, and `after` is compared; otherwise `refused` and
// `reason` are compared and `after` is not looked at.
struct EditCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string before;
    std::vector<ConfigChange> changes;
    std::string after;    // the exact bytes written; empty when refused
    std::string refused;  // the key named by the refusal
    // Defaulted so that rows expecting text can leave it out. An empty reason is found in any
    // text, so a refusal row should give one to check more than the key.
    std::string reason = {};  // a part of the refusal's text
};

ConfigChange set(std::string key, ordered_json value) { return {std::move(key), std::move(value)}; }
// nullopt is what takes a key out; a null value would instead be written as `null`.
ConfigChange drop(std::string key) { return {std::move(key), std::nullopt}; }

// Mixes what an edit must leave alone: comments after values, inside a mapping and at the end, a
// key with a flow list, and both quote styles. Rows that start from it spell out the full result,
// so one stray byte fails them.
const std::string COMMENTED = R"(# my settings
api_url: "https://www.kuaishou.com/rest/v/profile/feed"   # do not touch
interval: 2  # seconds
my_own_key: [1, 2, 3]
headers:
  User-Agent: "UA"
  # the login
  Cookie: "old=1"
  Content-Type: "application/json"
save_dir_prefix: 'videos/{user_id}'
# the end
)";

// Expects text with bare LF breaks: "a\n" becomes "a\r\n", but a break that is already CRLF would
// get a second CR.
std::string crlf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Rows run from plain edits and additions through refusals to lists. In MissingKeysGoToTheEnd the
// text is 33 bytes long: both new keys are gathered at offset 33 in the order given, while
// interval, changed last, is replaced at bytes 10 to 11. The order of changes therefore matters
// only among additions at one place.
std::vector<EditCase> cases() {
    // Pairs of rows mark the limits of a rule. FlowListReplaced keeps the comment after the list,
    // whereas BlockListReplaced loses those beside the key and between the items, which lie in the
    // replaced range. ValueOnTheNextLine keeps the value on its own line, since only the value's
    // bytes are replaced. In DuplicateKeyTakenOutRefused the second 16-byte line is cut, the first
    // still gives cookies_file the value a, and the read-back finds a key that should be gone.
    return {
        {"ValueInPlaceKeepsCommentsAndOrder", COMMENTED, {set("interval", 5), set("headers.Cookie", "a=b; c=\"d\"")},
         R"(# my settings
api_url: "https://www.kuaishou.com/rest/v/profile/feed"   # do not touch
interval: 5  # seconds
my_own_key: [1, 2, 3]
headers:
  User-Agent: "UA"
  # the login
  Cookie: "a=b; c=\"d\""
  Content-Type: "application/json"
save_dir_prefix: 'videos/{user_id}'
# the end
)",
         ""},
        {"SingleQuotedTextBecomesDoubleQuoted", COMMENTED, {set("save_dir_prefix", "D:\\视频\\{user_id}")},
         R"(# my settings
api_url: "https://www.kuaishou.com/rest/v/profile/feed"   # do not touch
interval: 2  # seconds
my_own_key: [1, 2, 3]
headers:
  User-Agent: "UA"
  # the login
  Cookie: "old=1"
  Content-Type: "application/json"
save_dir_prefix: "D:\\视频\\{user_id}"
# the end
)",
         ""},
        {"MissingKeysGoToTheEnd", "interval: 2\nheaders:\n  Cookie: x\n",
         {set("concurrent_downloads", 3), set("cookies_file", "cookies.txt"), set("interval", 1.5)},
         "interval: 1.5\nheaders:\n  Cookie: x\nconcurrent_downloads: 3\ncookies_file: \"cookies.txt\"\n", ""},
        {"MissingKeyAfterTextWithoutFinalLineEnd", "interval: 2", {set("retries", 2)}, "interval: 2\nretries: 2\n", ""},
        {"CookieAddedAsLastHeader", "headers:\n  User-Agent: UA\n  Referer: r\ntimeout: 3\n", {set("headers.Cookie", "k=v")},
         "headers:\n  User-Agent: UA\n  Referer: r\n  Cookie: \"k=v\"\ntimeout: 3\n", ""},
        {"HeadersIndentedFourKeepTheirIndent", "headers:\n    User-Agent: UA\n", {set("headers.Cookie", "k=v")},
         "headers:\n    User-Agent: UA\n    Cookie: \"k=v\"\n", ""},
        {"HeadersAbsent", "interval: 2\n", {set("headers.Cookie", "k=v")}, "interval: 2\nheaders:\n  Cookie: \"k=v\"\n", ""},
        {"HeadersEmpty", "headers:   # none yet\ninterval: 2\n", {set("headers.Cookie", "k=v")},
         "headers:   # none yet\n  Cookie: \"k=v\"\ninterval: 2\n", ""},
        {"CookieTakenOut", COMMENTED, {drop("headers.Cookie"), set("cookies_file", "cookies.txt")},
         R"(# my settings
api_url: "https://www.kuaishou.com/rest/v/profile/feed"   # do not touch
interval: 2  # seconds
my_own_key: [1, 2, 3]
headers:
  User-Agent: "UA"
  # the login
  Content-Type: "application/json"
save_dir_prefix: 'videos/{user_id}'
# the end
cookies_file: "cookies.txt"
)",
         ""},
        {"AddedWhereAKeyIsTakenOut", "headers:\n  UA: x\ncookies_file: a # old\nretries: 1\n",
         {set("headers.Cookie", "k=v"), drop("cookies_file")}, "headers:\n  UA: x\n  Cookie: \"k=v\"\nretries: 1\n", ""},
        {"TakingOutAMissingKeyChangesNothing", "interval: 2\n", {drop("headers.Cookie"), drop("cookies_file")}, "interval: 2\n", ""},
        {"CrlfKept", crlf("# c\ninterval: 2\nheaders:\n  UA: x\n"), {set("interval", 4), set("headers.Cookie", "k=v"), set("retries", 1)},
         crlf("# c\ninterval: 4\nheaders:\n  UA: x\n  Cookie: \"k=v\"\nretries: 1\n"), ""},
        {"BomKept", "\xEF\xBB\xBFinterval: 2\n", {set("interval", 3)}, "\xEF\xBB\xBFinterval: 3\n", ""},
        {"ChineseTextBeforeTheValueCountsInBytes", "# 中文注释\nsave_dir_prefix: 视频/{user_id}\ninterval: 2\n",
         {set("interval", 9)}, "# 中文注释\nsave_dir_prefix: 视频/{user_id}\ninterval: 9\n", ""},
        {"EmptyValueFilled", "cookies_file:\ninterval: 2\n", {set("cookies_file", "c.txt")}, "cookies_file: \"c.txt\"\ninterval: 2\n", ""},
        {"ValueOnTheNextLine", "cookies_file:\n  old.txt\ninterval: 2\n", {set("cookies_file", "c.txt")},
         "cookies_file:\n  \"c.txt\"\ninterval: 2\n", ""},
        {"BlockScalarReplaced", "headers:\n  Cookie: |\n    a=b\n  UA: x\n", {set("headers.Cookie", "k=v")},
         "headers:\n  Cookie: \"k=v\"\n  UA: x\n", ""},
        {"ExplicitDocumentEnd", "interval: 2\n...\n", {set("retries", 2)}, "interval: 2\nretries: 2\n...\n", ""},
        {"ControlCharactersEscaped", "interval: 2\n", {set("cookies_file", "a\tb\x01\xE2\x80\xA8")},
         "interval: 2\ncookies_file: \"a\\tb\\x01\\L\"\n", ""},
        {"FlowStyleHeadersRefused", "headers: {User-Agent: x}\n", {set("headers.Cookie", "k=v")}, "", "headers.Cookie", "流式"},
        {"FlowStyleRootRefused", "{interval: 2}\n", {set("interval", 3)}, "", "interval", "流式"},
        {"AnchoredValueRefused", "interval: &i 2\ntimeout: *i\n", {set("interval", 3)}, "", "interval", "锚点"},
        {"AliasedHeadersRefused", "base: &h\n  UA: x\nheaders: *h\n", {set("headers.Cookie", "k=v")}, "", "headers.Cookie", "锚点"},
        {"MultiDocumentRefused", "interval: 2\n---\ninterval: 3\n", {set("retries", 1)}, "", "retries", "多个YAML文档"},
        {"MappingWhereAValueGoesRefused", "interval:\n  a: 1\n", {set("interval", 3)}, "", "interval", "不是单个值"},
        {"HeadersThatAreTextRefused", "headers: x\n", {set("headers.Cookie", "k=v")}, "", "headers.Cookie", "不是映射"},
        {"BrokenFileRefused", "interval: [2\n", {set("interval", 3)}, "", "interval", "无法读取"},
        // Only reading the result back shows these: the earlier of two equal keys comes into
        // force, and a mapping left without entries reads as null.
        {"DuplicateKeyTakenOutRefused", "cookies_file: a\ncookies_file: b\n", {drop("cookies_file")}, "", "cookies_file", "读回"},
        {"LastHeaderTakenOutRefused", "headers:\n  Cookie: x\n", {drop("headers.Cookie")}, "", "headers.Cookie", "读回"},
        {"KeyNotAtLineStartRefused", "? cookies_file\n: x\n", {drop("cookies_file")}, "", "cookies_file", "独占一行"},
        // Lists: the sidecars a crawl makes.
        {"ListAdded", "interval: 2\n", {set("metadata", ordered_json::array({"info_json", "nfo"}))},
         "interval: 2\nmetadata: [\"info_json\", \"nfo\"]\n", ""},
        {"FlowListReplaced", "metadata: [cover]  # pictures\nretries: 1\n", {set("metadata", ordered_json::array({"cover", "nfo"}))},
         "metadata: [\"cover\", \"nfo\"]  # pictures\nretries: 1\n", ""},
        {"BlockListReplaced", "metadata:   # what to keep\n  - cover\n  # the xml\n  - nfo\nretries: 1\n",
         {set("metadata", ordered_json::array({"info_json"}))}, "metadata: [\"info_json\"]\nretries: 1\n", ""},
        {"BlockListAtTheKeysIndentReplaced", crlf("metadata:\n- cover\n- nfo\nretries: 1\n"),
         {set("metadata", ordered_json::array())}, crlf("metadata: []\nretries: 1\n"), ""},
        {"BlockListTakenOut", "metadata:\n  - cover\nretries: 1\n", {drop("metadata")}, "retries: 1\n", ""},
        {"ScalarReplacedByList", "metadata: cover\n", {set("metadata", ordered_json::array({"cover"}))},
         "metadata: [\"cover\"]\n", ""},
        {"ListNotReplacedByScalar", "metadata: [cover]\n", {set("metadata", "cover")}, "", "metadata", "不是单个值"},
        {"ListOfMappingsRefused", "interval: 2\n", {set("metadata", ordered_json::array({ordered_json::object({{"a", 1}})}))},
         "", "metadata", "列表"},
    };
}

// Holds no state of its own, so rows cannot affect one another.
class ConfigEditTable : public testing::TestWithParam<EditCase> {};

TEST_P(ConfigEditTable, WritesExactBytesOrRefuses) {
    const EditCase& c = GetParam();
    const auto result = edit_config_text(c.before, c.changes);
    if (c.refused.empty()) {
        const auto* text = std::get_if<std::string>(&result);
        // The std::get in the message runs only if the assertion fails, when the variant does hold
        // the refusal, so it does not throw.
        ASSERT_NE(text, nullptr) << std::get<ConfigEditRefusal>(result).text;
        EXPECT_EQ(*text, c.after);
        return;
    }
    const auto* refusal = std::get_if<ConfigEditRefusal>(&result);
    // ASSERT rather than EXPECT, because the pointer is dereferenced below.
    ASSERT_NE(refusal, nullptr) << std::get<std::string>(result);
    EXPECT_EQ(refusal->key, c.refused);
    // rfind with position 0 can match only at the very start, so 0 means "starts with". The colon
    // after the key keeps a longer key with the same beginning from passing.
    EXPECT_EQ(refusal->text.rfind("无法自动修改配置项 " + c.refused + "：", 0), 0u) << refusal->text;
    EXPECT_NE(refusal->text.find(c.reason), std::string::npos) << refusal->text;
}

// The generator names each test after its row, so a failure shows the row's name and not an index.
INSTANTIATE_TEST_SUITE_P(Files, ConfigEditTable, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

// Every text a user may paste or pick reads back as itself, whatever it holds.
TEST(YamlScalarText, ReadsBackAsTheSameValue) {
    // Covers texts that plain YAML would read as null, a boolean, a number, a list or a mapping,
    // and also edge spaces, quotes, line breaks and control characters. 9007199254740993 is 2^53 +
    // 1, which a double cannot hold, so a detour through floating point would change it.
    const std::vector<ordered_json> values = {
        "plain", "", "a: b # c", "'\"\\", "null", "true", "12", "- x", "{a}", "  lead", "trail  ", "a\nb\r\nc",
        "\x7F\x1B", "中文 \xC2\x85 \xE2\x80\xA9", 0, -7, 9007199254740993LL, 2.5, 1e300, 0.1, true, false};
    for (const ordered_json& v : values) {
        // The scalar stands after a key, the position in which the editor writes it.
        const auto back = parse_yaml_document("k: " + yaml_scalar_text(v) + "\n");
        ASSERT_TRUE(std::holds_alternative<ordered_json>(back)) << yaml_scalar_text(v);
        // The comparison tells the text "12" from the number 12, so lost quoting would show here.
        EXPECT_EQ(std::get<ordered_json>(back)["k"], v) << yaml_scalar_text(v);
    }
}

// A first config.yaml is the example with the user's values filled in, and loads.
TEST(ConfigExample, FilledInExampleKeepsItsComments) {
    // An owned copy, since its size is needed again for the byte count at the end.
    const std::string example(config_example_text());
    // Stops early if the embedded text is not the commented example the later checks count on.
    ASSERT_NE(example.find("# Copy this file to config.yaml"), std::string::npos);
    const auto result = edit_config_text(example, {set("headers.Cookie", "did=1; userId=2"), set("interval", 3),
                                                   set("save_dir_prefix", "/data/快手/{user_id}")});
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << std::get<ConfigEditRefusal>(result).text;
    const std::string& text = std::get<std::string>(result);
    // The indentation and the line break are part of the search, so the cookie must end its line
    // at the child's column.
    EXPECT_NE(text.find("  Cookie: \"did=1; userId=2\"\n"), std::string::npos);
    // Searching for the comment and the new value together shows that the comment still stands
    // directly above its key.
    EXPECT_NE(text.find("# Seconds to pause between two feed pages.\ninterval: 3\n"), std::string::npos);
    // The old values come to 22 + 1 + 15 = 38 bytes and the new ones to 15 + 1 + 12 = 28, as each
    // Chinese character takes three bytes. The result must thus be 10 bytes shorter; a comment
    // lost anywhere would upset the sum.
    EXPECT_EQ(text.size(), example.size() - std::string("PASTE-YOUR-COOKIE-HERE2kuaishou_videos").size() +
                               std::string("did=1; userId=23/data/快手").size());
}

}  // namespace
