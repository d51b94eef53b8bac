#include "cookies/cookie_setting.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "config/yaml_tree.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t NOW = 1'780'000'000;

const std::string EXPORT = R"([
  {"domain": ".kuaishou.com", "expirationDate": 1797768000.5, "hostOnly": false, "name": "did", "path": "/",
   "secure": false, "session": false, "value": "SECRET_A", "storeId": "0", "id": 1},
  {"domain": "www.kuaishou.com", "hostOnly": true, "name": "userId", "path": "/", "secure": false,
   "session": true, "value": "SECRET_B", "storeId": "0", "id": 2}
])";

Config read_back(const std::string& text) {
    auto parsed = parse_yaml_document(text);
    EXPECT_TRUE(std::holds_alternative<nlohmann::ordered_json>(parsed));
    return std::get<nlohmann::ordered_json>(parsed);
}

TEST(SavePastedCookies, FirstSaveWritesConfigFromTheExampleAndCookiesTxtBesideIt) {
    TempDir dir;
    const fs::path config = dir.path() / "config.yaml";
    const ConfigSaveResult saved =
        save_pasted_cookies(config, recognise_pasted_cookies(EXPORT), {{"interval", 3}, {"concurrent_downloads", 2}});
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_TRUE(saved.created);
    EXPECT_EQ(saved.message, "已保存配置：" + config.string());
    const std::string text = dir.read(config);
    EXPECT_NE(text.find("# Copy this file to config.yaml"), std::string::npos);  // the example's comments stay
    const Config c = read_back(text);
    EXPECT_EQ(c["cookies_file"], "cookies.txt");
    EXPECT_FALSE(c["headers"].contains("Cookie"));
    EXPECT_EQ(c["interval"], 3);
    EXPECT_EQ(c["concurrent_downloads"], 2);
    const std::string cookies = dir.read(dir.path() / "cookies.txt");
    EXPECT_EQ(cookies,
              "# Netscape HTTP Cookie File\n.kuaishou.com\tTRUE\t/\tFALSE\t1797768000\tdid\tSECRET_A\n"
              "www.kuaishou.com\tFALSE\t/\tFALSE\t0\tuserId\tSECRET_B\n");
#ifndef _WIN32
    for (const fs::path& p : {config, dir.path() / "cookies.txt"})
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << p;
#endif
    const std::string summary = cookie_setting_summary(c, dir.path(), NOW);
    EXPECT_EQ(summary, "已设置：2 个 Cookie，来自 cookies.txt，最早 " + cookie_date_text(1797768000, NOW) + "过期");
    EXPECT_EQ(summary.find("SECRET"), std::string::npos);
}

TEST(SavePastedCookies, HeaderReplacesTheFileKeyInPlace) {
    TempDir dir;
    const fs::path config = dir.path() / "config.yaml";
    dir.write("config.yaml", "# mine\r\nheaders:\r\n  User-Agent: UA\r\ncookies_file: old.txt # exported\r\n");
    const ConfigSaveResult saved = save_pasted_cookies(config, recognise_pasted_cookies("Cookie: a=SECRET; b=SECRET"), {});
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_FALSE(saved.created);
    EXPECT_EQ(dir.read(config), "# mine\r\nheaders:\r\n  User-Agent: UA\r\n  Cookie: \"a=SECRET; b=SECRET\"\r\n");
    EXPECT_FALSE(fs::exists(dir.path() / "cookies.txt"));
    EXPECT_EQ(cookie_setting_summary(read_back(dir.read(config)), dir.path(), NOW), "已设置：2 个 Cookie，来自 headers.Cookie");
}

TEST(SavePastedCookies, RefusalLeavesTheFileAsItWas) {
    TempDir dir;
    const fs::path config = dir.path() / "config.yaml";
    const std::string before = "headers: {User-Agent: UA}\n";
    dir.write("config.yaml", before);
    const ConfigSaveResult saved = save_pasted_cookies(config, recognise_pasted_cookies("a=1"), {});
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.refused_key, "headers.Cookie");
    EXPECT_EQ(saved.message.rfind("无法自动修改配置项 headers.Cookie：", 0), 0u) << saved.message;
    EXPECT_EQ(dir.read(config), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // nothing left beside it
}

TEST(CookieSettingSummary, WhatIsSet) {
    TempDir dir;
    EXPECT_EQ(cookie_setting_summary(read_back("headers:\n  Cookie: PASTE-YOUR-COOKIE-HERE\n"), dir.path(), NOW), "未设置");
    EXPECT_EQ(cookie_setting_summary(read_back("cookies_from_browser: firefox\n"), dir.path(), NOW),
              "已设置：Firefox 配置文件（firefox）");
    EXPECT_EQ(cookie_setting_summary(read_back("cookies_file: gone.txt\n"), dir.path(), NOW), "已设置：gone.txt，但无法读取");
}

}  // namespace
