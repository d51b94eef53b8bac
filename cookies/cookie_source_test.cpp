#include "cookies/cookie_source.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t NOW = 1'800'000'000;
constexpr const char* SECRET = "SECRETVALUE";

std::string line(const std::string& domain, const std::string& name, std::int64_t expiry, bool sub_domains = true) {
    return domain + "\t" + (sub_domains ? "TRUE" : "FALSE") + "\t/\tFALSE\t" + std::to_string(expiry) + "\t" + name + "\t" +
           SECRET + name + "\n";
}

class CookieSourceTest : public testing::Test {
protected:
    Config config(const std::string& extra_json = "{}") const {
        Config c = Config::parse(R"({"api_url": "https://www.kuaishou.com/rest/v/profile/feed",
                                     "headers": {"User-Agent": "UA", "Cookie": null}})");
        c.update(Config::parse(extra_json));
        return c;
    }
    CookieStart start(const CookieOptions& given, const Config& c) const {
        CookieStart got = start_cookie_source(given, c, tmp_.path(), NOW);
        for (const std::string& l : got.lines) EXPECT_EQ(l.find(SECRET), std::string::npos) << "a value in: " << l;
        return got;
    }
    CookieStart from_file(const std::string& text, const std::string& extra_json = "{}") {
        tmp_.write("cookies.txt", text);
        fs::permissions(tmp_.path() / "cookies.txt", fs::perms::owner_read | fs::perms::owner_write);
        return start(CookieOptions{(tmp_.path() / "cookies.txt").string(), std::nullopt}, config(extra_json));
    }
    static std::string all(const CookieStart& s) {
        std::string out;
        for (const std::string& l : s.lines) out += l + "\n";
        return out;
    }
    TempDir tmp_;
};

TEST_F(CookieSourceTest, WithoutASourceNothingChanges) {
    const CookieStart got = start({}, config(R"({"headers": {"Cookie": "did=x"}})"));
    EXPECT_TRUE(got.can_start);
    EXPECT_FALSE(got.jar);
    EXPECT_TRUE(got.lines.empty());
}

TEST_F(CookieSourceTest, ReadsAFileAndCountsWhatItLeftOut) {
    const CookieStart got = from_file("# Netscape HTTP Cookie File\n" + line(".kuaishou.com", "did", NOW + 86400 * 30) +
                                      line(".kuaishou.com", "old", NOW - 10) + "broken line\n" +
                                      line("www.kuaishou.com", "userId", 0, false));
    EXPECT_TRUE(got.can_start) << all(got);
    ASSERT_TRUE(got.jar);
    EXPECT_EQ(got.jar->size(), 3u);
    ASSERT_EQ(got.lines.size(), 1u) << all(got);
    EXPECT_EQ(got.lines[0], "[INFO] 已从 " + (tmp_.path() / "cookies.txt").string() + " 读取 Cookie 3 个（1 个已过期，1 行无法识别）");
}

TEST_F(CookieSourceTest, TheSourceWinsOverHeadersCookieAndSaysSo) {
    const CookieStart got = from_file(line(".kuaishou.com", "did", 0), R"({"headers": {"Cookie": "did=typed"}})");
    EXPECT_TRUE(got.can_start);
    ASSERT_EQ(got.lines.size(), 2u) << all(got);
    EXPECT_NE(got.lines[1].find("不再发送配置项 headers.Cookie"), std::string::npos);
}

TEST_F(CookieSourceTest, TheKeyIsRelativeToConfigYamlsFolderAndTheOptionWins) {
    tmp_.write("mine.txt", line(".kuaishou.com", "did", 0));
    const CookieStart by_key = start({}, config(R"({"cookies_file": "mine.txt"})"));
    EXPECT_TRUE(by_key.can_start) << all(by_key);
    EXPECT_TRUE(by_key.jar);

    // The key names a file that is not there; the option's file is used instead.
    const CookieStart by_option =
        start(CookieOptions{(tmp_.path() / "mine.txt").string(), std::nullopt}, config(R"({"cookies_file": "gone.txt"})"));
    EXPECT_TRUE(by_option.can_start) << all(by_option);
    const CookieStart browser_option_wins =
        start(CookieOptions{std::nullopt, "chrome"}, config(R"({"cookies_file": "mine.txt"})"));
    EXPECT_FALSE(browser_option_wins.can_start);
    EXPECT_NE(all(browser_option_wins).find("Chromium"), std::string::npos);
}

struct StopCase {
    const char* what;
    std::string file;        // written as cookies.txt; "" with `extra_json` naming the source
    std::string extra_json;  // keys added to the configuration
    const char* expected;    // in the one [ERR] line
};

class CookieSourceStops : public CookieSourceTest, public testing::WithParamInterface<StopCase> {};

TEST_P(CookieSourceStops, TheCrawlDoesNotStart) {
    const StopCase& c = GetParam();
    const CookieStart got = c.file.empty() ? start({}, config(c.extra_json)) : from_file(c.file, c.extra_json);
    EXPECT_FALSE(got.can_start);
    EXPECT_FALSE(got.jar);
    ASSERT_FALSE(got.lines.empty());
    EXPECT_TRUE(got.lines.back().starts_with("[ERR] ")) << all(got);
    EXPECT_NE(got.lines.back().find(c.expected), std::string::npos) << all(got);
    EXPECT_NE(got.lines.back().find("爬取未开始"), std::string::npos) << all(got);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CookieSourceStops,
    testing::Values(
        StopCase{"all expired", line(".kuaishou.com", "a", NOW - 100) + line("www.kuaishou.com", "b", NOW, false), "{}",
                 "已全部过期"},
        StopCase{"none for the feed's host", line(".kuaishoucdn.com", "a", 0) + line("kuaishou.com", "b", 0, false), "{}",
                 "没有适用于 www.kuaishou.com 的 Cookie"},
        StopCase{"JSON that is no cookie export", R"({"did": "SECRETVALUE"})", "{}", "JSON 格式"},
        StopCase{"a JSON export without a usable cookie", R"([{"name": "did", "value": "SECRETVALUE"}])", "{}",
                 "没有 Cookie："},
        StopCase{"only comments", "# Netscape HTTP Cookie File\n\n", "{}", "没有 Cookie"},
        StopCase{"NUL bytes", std::string(100, '\0'), "{}", "1 行无法识别"},
        StopCase{"missing file", "", R"({"cookies_file": "gone.txt"})", "找不到 Cookie 文件"},
        StopCase{"a folder", "", R"({"cookies_file": "."})", "是一个文件夹"},
        StopCase{"both keys", "", R"({"cookies_file": "a", "cookies_from_browser": "firefox"})", "只能填写一个"},
        StopCase{"a key that is not text", "", R"({"cookies_file": 5})", "cookies_file"},
        StopCase{"a Chromium browser", "", R"({"cookies_from_browser": "Chrome:Default"})", "Chromium"},
        StopCase{"an unknown browser", "", R"({"cookies_from_browser": "netscape"})", "只支持 firefox"}),
    [](const testing::TestParamInfo<StopCase>& info) {
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(CookieSourceTest, ExpiringWithinADayWarnsOnceAndGoesOn) {
    const CookieStart got = from_file(line(".kuaishou.com", "a", NOW + 3600) + line(".kuaishou.com", "b", NOW + 600) +
                                      line(".kuaishou.com", "c", NOW - 5) + line(".elsewhere.com", "d", NOW + 60));
    EXPECT_TRUE(got.can_start);
    ASSERT_EQ(got.lines.size(), 2u) << all(got);
    EXPECT_TRUE(got.lines[1].starts_with("[WARN] 适用于 www.kuaishou.com 的 Cookie 将于 ")) << got.lines[1];
    EXPECT_NE(got.lines[1].find("24 小时内"), std::string::npos);

    const CookieStart later = from_file(line(".kuaishou.com", "a", NOW + 2 * 86400));
    EXPECT_EQ(later.lines.size(), 1u) << all(later);
}

TEST_F(CookieSourceTest, MoreThan150ForTheFeedIsSaidOnce) {
    std::string text;
    for (int k = 0; k < 151; ++k) text += line(".kuaishou.com", "c" + std::to_string(k), 0);
    const CookieStart got = from_file(text);
    EXPECT_TRUE(got.can_start);
    ASSERT_EQ(got.lines.size(), 2u) << all(got);
    EXPECT_NE(got.lines[1].find("有 151 个，只发送前 150 个"), std::string::npos) << got.lines[1];
}

TEST_F(CookieSourceTest, AFileOthersCanReadGetsAChmodHint) {
#ifdef _WIN32
    GTEST_SKIP() << "permission bits do not say who can read a file on Windows";
#endif
    tmp_.write("cookies.txt", line(".kuaishou.com", "did", 0));
    const CookieOptions given{(tmp_.path() / "cookies.txt").string(), std::nullopt};
    fs::permissions(tmp_.path() / "cookies.txt", fs::perms(0644));
    const CookieStart open = start(given, config());
    ASSERT_EQ(open.lines.size(), 2u) << all(open);
    EXPECT_TRUE(open.lines[1].starts_with("[WARN] ")) << open.lines[1];
    EXPECT_NE(open.lines[1].find("chmod 600"), std::string::npos);
    fs::permissions(tmp_.path() / "cookies.txt", fs::perms(0600));
    EXPECT_EQ(start(given, config()).lines.size(), 1u);
}

TEST_F(CookieSourceTest, APublicSuffixLineGetsOneWarningNamingIt) {
    const CookieStart got = from_file(line(".kuaishou.com", "did", 0) + line(".com", "everywhere", 0) +
                                      line(".com.cn", "everywhere_cn", 0));
    EXPECT_TRUE(got.can_start) << all(got);
    ASSERT_TRUE(got.jar);
    ASSERT_EQ(got.jar->size(), 1u);
    EXPECT_EQ(got.jar->front().name, "did");
    const std::string file = (tmp_.path() / "cookies.txt").string();
    EXPECT_EQ(all(got), "[INFO] 已从 " + file + " 读取 Cookie 1 个\n"
                        "[WARN] Cookie 文件 " + file + " 第 2 行（com）、第 3 行（com.cn）的域名是公共后缀，这些行的 Cookie 不会发送\n");

    const CookieStart only_suffix = from_file(line(".co.uk", "did", 0));
    EXPECT_FALSE(only_suffix.can_start);
    EXPECT_EQ(all(only_suffix), "[ERR] Cookie 读取失败：Cookie 文件中没有 Cookie：" + file +
                                    "（第 1 行（co.uk）的域名是公共后缀），爬取未开始\n");
}

}  // namespace
