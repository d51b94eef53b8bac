#include "config/config.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

#include "system/data_dir.h"
#include "system/program_dir.h"
#include "config/run_keys.h"
#include "config/yaml_tree.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"

namespace {

const std::string VALID = R"(api_url: https://example.test/graphql
timeout: 10
interval: 1.5
save_dir_prefix: videos/{user_id}
save_dir: ignored/value
headers:
  User-Agent: Mozilla/5.0
  Referer: https://www.kuaishou.com/profile/{user_id}
  profile_referer: https://www.kuaishou.com/profile/{user_id}
  Cookie: a=b; c=d
  Content-Type: application/json
  X-Null: null
)";

const std::string FAILURE_TAIL = "（请确保config.yaml在程序目录）";

class LoadConfig : public testing::Test {
protected:
    TempDir dir;
    void SetUp() override { set_program_dir(dir.path()); }
    void write(const std::string& text) { dir.write("config.yaml", text); }
};

TEST_F(LoadConfig, FillsTemplatesAndReplacesSaveDir) {
    write(VALID);
    const LoadResult r = load_config("3x9k");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.message, "配置加载成功");
    const Config& c = *r.config;
    EXPECT_EQ(c["save_dir"], "videos/3x9k");
    EXPECT_EQ(c["headers"]["Referer"], "https://www.kuaishou.com/profile/3x9k");
    EXPECT_EQ(c["headers"]["profile_referer"], "https://www.kuaishou.com/profile/3x9k");
    EXPECT_EQ(c["timeout"], 10);
    EXPECT_EQ(c["interval"], 1.5);
    EXPECT_TRUE(c["headers"]["X-Null"].is_null());
    // headers keep the order in which the file wrote them
    std::vector<std::string> keys;
    for (const auto& [k, v] : c["headers"].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"User-Agent", "Referer", "profile_referer", "Cookie", "Content-Type", "X-Null"}));
    EXPECT_EQ(config_in_force(), r.config);
}

TEST_F(LoadConfig, ByteOrderMarkIsSkipped) {
    write("\xEF\xBB\xBF" + VALID);
    const LoadResult r = load_config("u");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ((*r.config)["api_url"], "https://example.test/graphql");
}

TEST_F(LoadConfig, MissingOptionalEntriesStillLoad) {
    write("headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\ntimeout: 0\n");
    const LoadResult r = load_config("u");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(r.config->contains("api_url"));
}

TEST_F(LoadConfig, FailuresKeepTheConfigurationInForce) {
    write(VALID);
    ASSERT_TRUE(load_config("first").ok);
    const auto before = config_in_force();

    const std::pair<std::string, std::string> cases[] = {
        {"", "为空"},
        {"# only a comment\n", "为空"},
        {"- a\n- b\n", "顶层"},
        {"just text\n", "顶层"},
        {"a: 1\n---\nb: 2\n", "一个YAML文档"},
        {"headers: {Referer: r, profile_referer: p}\n", "save_dir_prefix"},
        {"save_dir_prefix: d\n", "headers"},
        {"headers: [1]\nsave_dir_prefix: d\n", "headers"},
        {"headers: {profile_referer: p}\nsave_dir_prefix: d\n", "Referer"},
        {"headers: {Referer: r}\nsave_dir_prefix: d\n", "profile_referer"},
        {"headers: {Referer: 5, profile_referer: p}\nsave_dir_prefix: d\n", "headers.Referer"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: v/{uid}\n", "{uid}"},
        {"headers: {Referer: '{', profile_referer: p}\nsave_dir_prefix: d\n", "headers.Referer"},
        {"headers: {Referer: r, profile_referer: p\n", "YAML"},
        {"a: b\n  c: d\n", "第 2 行"},
        {"a: !!python/object:os.system x\n", "!!python/object"},
        {"a: !custom x\n", "!custom"},
        {"a: \xff\xfe\n", "UTF-8"},
        {"a: &x [*x]\n", "锚点"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nconcurrent_downloads: 0\n", "concurrent_downloads"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nconcurrent_downloads: 9\n", "1 到 8"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nconcurrent_downloads: 2.5\n", "concurrent_downloads"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nconcurrent_downloads: '4'\n", "concurrent_downloads"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nconcurrent_downloads: true\n", "concurrent_downloads"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nretries: -1\n", "0 到 100"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nretries: 101\n", "retries"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nretries: 99999999999999999999\n", "retries"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nauto_sync_hours: 169\n", "0 到 168"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nauto_sync_hours: -1\n", "auto_sync_hours"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nauto_sync_hours: '6'\n", "auto_sync_hours"},
        {"headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\nauto_sync_hours: 1.5\n", "auto_sync_hours"},
    };
    for (const auto& [text, needle] : cases) {
        write(text);
        const LoadResult r = load_config("second");
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.message.rfind("配置加载失败：", 0), 0u) << r.message;
        EXPECT_NE(r.message.find(needle), std::string::npos) << "'" << text << "' -> " << r.message;
        EXPECT_TRUE(r.message.size() >= FAILURE_TAIL.size() &&
                    r.message.compare(r.message.size() - FAILURE_TAIL.size(), FAILURE_TAIL.size(), FAILURE_TAIL) == 0)
            << r.message;
        EXPECT_EQ(config_in_force(), before) << text;
    }
}

TEST_F(LoadConfig, RunKeysAreOptionalWholeNumbersInRange) {
    const std::string head = "headers: {Referer: r, profile_referer: p}\nsave_dir_prefix: d\n";
    const struct {
        std::string extra;
        int concurrent_downloads, retries, auto_sync_hours;
    } cases[] = {
        {"", 1, 0, 0},
        {"concurrent_downloads: null\nretries: null\nauto_sync_hours: null\n", 1, 0, 0},
        {"concurrent_downloads: 1\nretries: 0\nauto_sync_hours: 0\n", 1, 0, 0},
        {"concurrent_downloads: 8\nretries: 100\nauto_sync_hours: 168\n", 8, 100, 168},
        {"concurrent_downloads: 0x4\nretries: 3\nauto_sync_hours: 1\n", 4, 3, 1},
    };
    for (const auto& c : cases) {
        write(head + c.extra);
        const LoadResult r = load_config("u");
        ASSERT_TRUE(r.ok) << c.extra << r.message;
        EXPECT_EQ(concurrent_downloads_of(*r.config), c.concurrent_downloads) << c.extra;
        EXPECT_EQ(retries_of(*r.config), c.retries) << c.extra;
        EXPECT_EQ(auto_sync_hours_of(*r.config), c.auto_sync_hours) << c.extra;
    }
}

// Read before any crawl, for settings that need no user id: nothing is filled in, nothing
// replaces the configuration in force, and a file that cannot be read gives nothing.
TEST_F(LoadConfig, AsWrittenFillsNothingAndChangesNothing) {
    write(VALID);
    ASSERT_TRUE(load_config("first").ok);
    const auto before = config_in_force();

    write("save_dir_prefix: v/{nope}\nsync: true\nheaders: {Referer: 'r/{user_id}'}\n");
    const auto as_written = read_config_as_written();
    ASSERT_TRUE(as_written.has_value());
    EXPECT_EQ((*as_written)["save_dir_prefix"], "v/{nope}");
    EXPECT_EQ((*as_written)["headers"]["Referer"], "r/{user_id}");
    EXPECT_FALSE(as_written->contains("save_dir"));
    EXPECT_EQ((*as_written)["sync"], true);
    EXPECT_EQ(config_in_force(), before);

    for (const std::string text : {"", "- a\n", "a: [b\n", "a: \xff\n", "a: &x [*x]\n"}) {
        write(text);
        EXPECT_FALSE(read_config_as_written().has_value()) << text;
    }
    std::filesystem::remove(dir.path() / "config.yaml");
    EXPECT_FALSE(read_config_as_written().has_value());
    EXPECT_EQ(config_in_force(), before);
}

TEST_F(LoadConfig, MissingFileNamesTheFile) {
    const LoadResult r = load_config("u");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("config.yaml"), std::string::npos);
    // The full path where the file was looked for, so that a first run says where it belongs.
    EXPECT_EQ(r.message, "配置加载失败：找不到配置文件 " + path_to_utf8(dir.path() / "config.yaml") + FAILURE_TAIL);
}

TEST_F(LoadConfig, PerUserFolderInForceIsWhereTheFileIsRead) {
    TempDir user_dir;
    write("headers: {Referer: program, profile_referer: p}\nsave_dir_prefix: d\n");
    user_dir.write("config.yaml", "headers: {Referer: per-user, profile_referer: p}\nsave_dir_prefix: d\n");

    set_data_dir({user_dir.path(), true});
    const LoadResult from_user_dir = load_config("u");
    set_data_dir({dir.path(), false});
    const LoadResult from_program_dir = load_config("u");

    ASSERT_TRUE(from_user_dir.ok) << from_user_dir.message;
    EXPECT_EQ((*from_user_dir.config)["headers"]["Referer"], "per-user");
    ASSERT_TRUE(from_program_dir.ok) << from_program_dir.message;
    EXPECT_EQ((*from_program_dir.config)["headers"]["Referer"], "program");
}

TEST_F(LoadConfig, ReplacementIsWholeWhileOtherThreadsRead) {
    // Readers must always see one whole configuration: its Referer and save_dir come from
    // the same load.
    write(VALID);
    ASSERT_TRUE(load_config("id0").ok);
    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                const auto c = config_in_force();
                const std::string id = (*c)["save_dir"].get<std::string>().substr(7);
                if ((*c)["headers"]["Referer"] != "https://www.kuaishou.com/profile/" + id) ++mismatches;
            }
        });
    for (int i = 1; i < 200; ++i) ASSERT_TRUE(load_config("id" + std::to_string(i)).ok);
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(mismatches, 0);
}

struct ScalarCase {
    const char* yaml;
    nlohmann::ordered_json expected;
};

TEST(YamlScalars, ResolveToPlainDataTypes) {
    const ScalarCase cases[] = {
        {"v: 10", 10},
        {"v: -3", -3},
        {"v: +4", 4},
        {"v: 0x1F", 31},
        {"v: 0o17", 15},
        {"v: 1.5", 1.5},
        {"v: .5", 0.5},
        {"v: 1e3", 1000.0},
        {"v: '10'", "10"},
        {"v: \"1.5\"", "1.5"},
        {"v: true", true},
        {"v: False", false},
        {"v: yes", "yes"},
        {"v: null", nullptr},
        {"v: ~", nullptr},
        {"v:", nullptr},
        {"v: !!str 10", "10"},
        {"v: !!int 7", 7},
        {"v: !!float 2", 2.0},
        {"v: 2001-12-14t21:59:43.10-05:00", "2001-12-14t21:59:43.10-05:00"},
        {"v: 99999999999999999999", 1e20},
        {"v: -9223372036854775808", INT64_MIN},
        {"v: 9223372036854775808", 9223372036854775808.0},
        {"v: 0x10000000000000000", 18446744073709551616.0},
        {"v: 0x", "0x"},
        {"v: 1e999", std::numeric_limits<double>::infinity()},
        {"v: -1e999", -std::numeric_limits<double>::infinity()},
        {"v: 1e-999", 0.0},
        {"v: 5.", 5.0},
        {"v: +.inf", std::numeric_limits<double>::infinity()},
        {"v: 1_000", "1_000"},
        {"v: 1.5.2", "1.5.2"},
        {"v: 中文 text", "中文 text"},
        {"v: [a, 1, {b: c}]", nlohmann::ordered_json::array({"a", 1, {{"b", "c"}}})},
        {"v: &a x\nw: *a", "x"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_yaml_document(c.yaml);
        ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(parsed)) << c.yaml << ": " << std::get<YamlError>(parsed).text;
        const auto& doc = std::get<nlohmann::ordered_json>(parsed);
        EXPECT_EQ(doc["v"], c.expected) << c.yaml;
    }
}

TEST(YamlLimits, HostileDocumentsFailCleanly) {
    std::string bomb = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
    for (char c = 'b'; c <= 'k'; ++c) {
        const char p = static_cast<char>(c - 1);
        bomb += std::string(1, c) + ": &" + c + " [*" + p + ", *" + p + ", *" + p + ", *" + p + ", *" + p + ", *" + p +
                ", *" + p + ", *" + p + ", *" + p + ", *" + p + "]\n";
    }
    const std::string deep = "v: " + std::string(100000, '[') + std::string(100000, ']') + "\n";
    // Aliases of aliases, each nesting the one before 250 levels deeper: only 300 lines, but
    // a tree tens of thousands of levels deep if expanded.
    std::string deep_aliases;
    for (int k = 0; k < 300; ++k)
        deep_aliases += "k" + std::to_string(k) + ": &a" + std::to_string(k) + " " + std::string(250, '[') +
                        (k == 0 ? "x" : "*a" + std::to_string(k - 1)) + std::string(250, ']') + "\n";
    // An anchor on every level of a 200-level nest with 4,000 scalars per level: 800,000
    // nodes as written, but the anchors' copies alone would be 80 million.
    std::string anchored_levels = "v: ";
    std::string items;
    for (int i = 0; i < 4000; ++i) items += "1, ";
    for (int k = 0; k < 200; ++k) anchored_levels += "&a" + std::to_string(k) + " [" + items;
    anchored_levels += "x" + std::string(200, ']') + "\n";
    const std::pair<std::string, std::string> cases[] = {
        {bomb, "节点超过"}, {deep, "嵌套层数超过 256 层"},
        {deep_aliases, "嵌套层数超过 256 层"}, {anchored_levels, "节点超过"}};
    for (const auto& [doc, needle] : cases) {
        const auto started = std::chrono::steady_clock::now();
        auto parsed = parse_yaml_document(doc);
        ASSERT_TRUE(std::holds_alternative<YamlError>(parsed)) << needle;
        EXPECT_NE(std::get<YamlError>(parsed).text.find(needle), std::string::npos) << std::get<YamlError>(parsed).text;
        // Refused while reading, not after building something huge (a generous bound).
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << needle;
    }
}

TEST(YamlLimits, WithinTheLimitsLoads) {
    // 256 levels (the top mapping is the first), aliases included, and long runs of digits
    // (which once overflowed the stack of a recursive matcher) are still plain data.
    std::string doc = "a: &a " + std::string(200, '[') + "x" + std::string(200, ']') + "\n";
    doc += "b: " + std::string(55, '[') + "*a" + std::string(55, ']') + "\n";
    doc += "digits: " + std::string(300000, '7') + "\n";
    doc += "fraction: 0." + std::string(300000, '5') + "\n";
    doc += "hex: 0x" + std::string(300000, 'f') + "\n";
    auto parsed = parse_yaml_document(doc);
    ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(parsed)) << std::get<YamlError>(parsed).text;
    const auto& tree = std::get<nlohmann::ordered_json>(parsed);
    EXPECT_EQ(tree["digits"], std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(tree["fraction"].get<double>(), 5.0 / 9.0);
    EXPECT_EQ(tree["hex"], std::numeric_limits<double>::infinity());
    const nlohmann::ordered_json* inner = &tree["b"];
    for (int level = 0; level < 255; ++level) {
        ASSERT_TRUE(inner->is_array() && inner->size() == 1) << level;
        inner = &(*inner)[0];
    }
    EXPECT_EQ(*inner, "x");

    doc = "c: " + std::string(56, '[') + "*a" + std::string(56, ']') + "\n";
    parsed = parse_yaml_document("a: &a " + std::string(200, '[') + "x" + std::string(200, ']') + "\n" + doc);
    ASSERT_TRUE(std::holds_alternative<YamlError>(parsed)) << "257 levels";
}

}  // namespace
