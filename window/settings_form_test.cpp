#include "window/settings_form.h"
#include "window/settings_press.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "tests/support/program_folder.h"
#include "util/files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

constexpr std::int64_t NOW = 1'798'000'000;  // 2026-12-22

const std::string CONFIG = R"(# 我的设置
api_url: "https://www.kuaishou.com/rest/v/profile/feed"
timeout: 5
interval: 2   # 秒
save_dir_prefix: "videos/{user_id}"
headers:
  User-Agent: "UA"
  Referer: "https://www.kuaishou.com/profile/{user_id}"
  profile_referer: "https://www.kuaishou.com/profile/{user_id}"
  Cookie: "did=1; userId=2"
my_key: kept
)";

const std::string JSON_EXPORT = R"([
 {"domain": ".kuaishou.com", "expirationDate": 1799000000.5, "hostOnly": false, "name": "did", "path": "/",
  "secure": true, "session": false, "value": "web_1", "id": 1, "storeId": "0", "sameSite": "no_restriction"},
 {"domain": "www.kuaishou.com", "hostOnly": true, "name": "userId", "path": "/", "secure": false, "session": true, "value": "42"}
])";

class SettingsFormTest : public InProgramFolder {
protected:
    std::filesystem::path config_path() const { return dir.path() / "config.yaml"; }
    SettingsForm read() const { return read_settings_form(read_config_as_written(), dir.path(), NOW); }
    std::string config_text() const { return dir.read(config_path()); }
};

// Opening and saving without a change writes nothing, whatever shape save_dir_prefix has; the
// folder is shown without the template's doubled braces and put back with them.
TEST_F(SettingsFormTest, UnchangedFormsLeaveTheFileAloneAndFoldersRoundTrip) {
    const struct {
        std::string prefix, folder, tail;
    } cases[] = {
        {"videos/{user_id}", "videos", "{user_id}"},
        {"/{user_id}", "/", "{user_id}"},
        {"D:\\\\视频\\\\快手_{user_id}", "D:\\视频", "快手_{user_id}"},
        {"{user_id}", "", "{user_id}"},
        {"a{{b}}/{{user_id}}/x_{user_id}/mp4", "a{b}/{user_id}", "x_{user_id}/mp4"},
        {"archive", "archive", ""},
    };
    for (const auto& c : cases) {
        const std::string text = "save_dir_prefix: \"" + c.prefix + "\"\ninterval: 2\n";
        dir.write("config.yaml", text);
        const SettingsForm form = read();
        EXPECT_EQ(form.save_folder, c.folder) << c.prefix;
        EXPECT_EQ(form.save_tail, c.tail) << c.prefix;
        const SettingsSaveResult saved = save_settings_form(config_path(), form, form);
        EXPECT_TRUE(saved.ok) << c.prefix;
        EXPECT_EQ(saved.line, "") << c.prefix;
        EXPECT_EQ(config_text(), text) << c.prefix;
    }
}

// The values the dialog edits change in place; every other byte stays, and the crawl that
// loads the file afterwards saves into the chosen folder.
TEST_F(SettingsFormTest, EditedValuesAreWrittenInPlace) {
    dir.write("config.yaml", CONFIG);
    const SettingsForm before = read();
    EXPECT_EQ(before.cookie_choice, CookieChoice::Paste);
    EXPECT_EQ(before.cookie_status, "已设置：2 个 Cookie，来自 headers.Cookie");
    SettingsForm after = before;
    after.save_folder = "/data/快手 {新}";
    after.interval = 1.5;
    after.concurrent_downloads = 4;
    after.retries = 3;
    after.sidecars = {true, false, true};
    const SettingsSaveResult saved = save_settings_form(config_path(), before, after);
    ASSERT_TRUE(saved.ok) << saved.dialog_text;
    EXPECT_EQ(saved.line, "[INFO] 已保存配置：" + path_to_utf8(config_path()));
    std::string expected = CONFIG;
    expected.replace(expected.find("interval: 2"), 11, "interval: 1.5");
    expected.replace(expected.find("\"videos/{user_id}\""), 18, "\"/data/快手 {{新}}/{user_id}\"");
    expected += "concurrent_downloads: 4\nretries: 3\nmetadata: [\"info_json\", \"nfo\"]\n";
    EXPECT_EQ(config_text(), expected);
    const LoadResult loaded = load_config("77");
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ((*loaded.config)["save_dir"], "/data/快手 {新}/77");

    // Reopened, the dialog shows what was saved; unticking every sidecar takes the key out.
    SettingsForm again = read();
    EXPECT_EQ(again.save_folder, "/data/快手 {新}");
    EXPECT_EQ(again.interval, 1.5);
    EXPECT_EQ(again.concurrent_downloads, 4);
    EXPECT_EQ(again.retries, 3);
    EXPECT_TRUE(again.sidecars == (Sidecars{true, false, true}));
    SettingsForm none = again;
    none.sidecars = {};
    ASSERT_TRUE(save_settings_form(config_path(), again, none).ok);
    EXPECT_EQ(config_text().find("metadata"), std::string::npos);
}

// A pasted export goes to cookies.txt (for the user alone) and cookies_file names it; the
// header that was there goes. Reopened, the box is empty and says what is set.
TEST_F(SettingsFormTest, PastedExportBecomesCookiesTxt) {
    dir.write("config.yaml", CONFIG);
    const SettingsForm before = read();
    SettingsForm after = before;
    after.pasted = "\n" + JSON_EXPORT + "\n";
    EXPECT_NE(paste_status(after, NOW).find("2 个"), std::string::npos) << paste_status(after, NOW);
    const SettingsSaveResult saved = save_settings_form(config_path(), before, after);
    ASSERT_TRUE(saved.ok) << saved.dialog_text;
    const std::string cookies = dir.read(dir.path() / "cookies.txt");
    EXPECT_NE(cookies.find("\tdid\tweb_1"), std::string::npos) << cookies;
    EXPECT_NE(cookies.find("\tuserId\t42"), std::string::npos) << cookies;
    const std::string text = config_text();
    EXPECT_EQ(text.find("Cookie: \"did=1"), std::string::npos) << text;
    EXPECT_NE(text.find("cookies_file: \"cookies.txt\""), std::string::npos) << text;
    EXPECT_NE(text.find("my_key: kept"), std::string::npos) << text;
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "cookies.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
    const SettingsForm reopened = read();
    EXPECT_EQ(reopened.pasted, "");
    EXPECT_EQ(reopened.cookie_choice, CookieChoice::File);
    EXPECT_EQ(reopened.cookie_status, "已设置：2 个 Cookie，来自 cookies.txt，最早 2027 年 1 月 3 日过期");
    EXPECT_EQ(text.find("web_1"), std::string::npos);
}

// Choosing another source names it and takes the one it replaces out, so that the file never
// names two.
TEST_F(SettingsFormTest, FileAndFirefoxChoicesReplaceEachOther) {
    dir.write("config.yaml", CONFIG);
    dir.write("mine.txt", "# Netscape HTTP Cookie File\n.kuaishou.com\tTRUE\t/\tFALSE\t0\tdid\tx\n");
    const SettingsForm before = read();
    SettingsForm file = before;
    file.cookie_choice = CookieChoice::File;
    file.cookies_file = "mine.txt";
    ASSERT_TRUE(save_settings_form(config_path(), before, file).ok);
    SettingsForm reread = read();
    EXPECT_EQ(reread.cookie_choice, CookieChoice::File);
    EXPECT_EQ(reread.cookies_file, "mine.txt");
    EXPECT_EQ(reread.cookie_status, "已设置：1 个 Cookie，来自 mine.txt");

    SettingsForm firefox = reread;
    firefox.cookie_choice = CookieChoice::Firefox;
    firefox.firefox_profile = "default-release";
    ASSERT_TRUE(save_settings_form(config_path(), reread, firefox).ok);
    const std::string text = config_text();
    EXPECT_NE(text.find("cookies_from_browser: \"firefox:default-release\""), std::string::npos) << text;
    EXPECT_EQ(text.find("cookies_file"), std::string::npos) << text;
    EXPECT_EQ(read().cookie_status, "已设置：Firefox 配置文件（firefox:default-release）");
}

// A value that cannot be used writes nothing at all, not even the other values.
TEST_F(SettingsFormTest, UnusableValuesWriteNothing) {
    dir.write("config.yaml", CONFIG);
    const SettingsForm before = read();
    const auto with = [&](auto change) {
        SettingsForm f = before;
        f.retries = 5;  // a good change that must not be written either
        change(f);
        return f;
    };
    const struct {
        const char* what;
        SettingsForm after;
        std::string line;
    } cases[] = {
        {"unrecognised paste", with([](SettingsForm& f) { f.pasted = "\x01\x02 not a cookie"; }),
         "[ERR] 无法识别粘贴的 Cookie，未保存"},
        {"a JSON array of something else", with([](SettingsForm& f) { f.pasted = "[1, 2, 3]"; }),
         "[ERR] 无法识别粘贴的 Cookie，未保存"},
        {"no file chosen", with([](SettingsForm& f) { f.cookie_choice = CookieChoice::File; }), "[ERR] 请选择 cookies.txt 文件"},
        {"a file that is not there", with([](SettingsForm& f) {
             f.cookie_choice = CookieChoice::File;
             f.cookies_file = "gone.txt";
         }),
         "[ERR] 找不到 Cookie 文件：gone.txt"},
        {"too many at once", with([](SettingsForm& f) { f.concurrent_downloads = 9; }), "[ERR] 同时下载必须是 1 到 8 之间的整数"},
        {"a negative pause", with([](SettingsForm& f) { f.interval = -1; }), "[ERR] 每页间隔必须在 0 到 3600 秒之间"},
        {"no folder at all", with([](SettingsForm& f) { f.save_folder.clear(), f.save_tail.clear(); }), "[ERR] 保存位置不能为空"},
    };
    for (const auto& c : cases) {
        const SettingsSaveResult saved = save_settings_form(config_path(), before, c.after);
        EXPECT_FALSE(saved.ok) << c.what;
        EXPECT_EQ(saved.line, c.line) << c.what;
        EXPECT_EQ(config_text(), CONFIG) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cookies.txt"));

    // Coming back to 粘贴 from a file needs something pasted.
    dir.write("mine.txt", "");
    dir.write("config.yaml", CONFIG + "cookies_file: mine.txt\n");
    const SettingsForm from_file = read();
    SettingsForm back = from_file;
    back.cookie_choice = CookieChoice::Paste;
    EXPECT_EQ(save_settings_form(config_path(), from_file, back).line, "[ERR] 请先粘贴 Cookie");
}

// A file the editor cannot change in place is left alone, and the dialog says which key.
TEST_F(SettingsFormTest, AFileItCannotEditIsNamed) {
    const std::string flow = "{interval: 2, save_dir_prefix: \"v/{user_id}\", headers: {Referer: r, profile_referer: p}}\n";
    dir.write("config.yaml", flow);
    const SettingsForm before = read();
    SettingsForm after = before;
    after.interval = 3;
    const SettingsSaveResult saved = save_settings_form(config_path(), before, after);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.line.rfind("[ERR] 无法自动修改配置项 interval：", 0), 0u) << saved.line;
    EXPECT_EQ(config_text(), flow);
}

// With no config.yaml, the dialog starts from the example and 保存 writes it, even unchanged,
// with the user's values filled in; the example's placeholder is no login.
TEST_F(SettingsFormTest, FirstSaveCreatesTheFileFromTheExample) {
    ASSERT_TRUE(missing_config_message());
    EXPECT_EQ(*missing_config_message(),
              "配置加载失败：找不到配置文件 " + path_to_utf8(config_path()) + "（请确保config.yaml在程序目录）");
    const SettingsForm before = read();
    EXPECT_EQ(before.save_folder, "kuaishou_videos");
    EXPECT_EQ(before.save_tail, "{user_id}");
    EXPECT_EQ(before.cookie_status, "未设置");
    SettingsForm after = before;
    after.pasted = "Cookie: did=web_9; userId=5";
    const SettingsSaveResult saved = save_settings_form(config_path(), before, after);
    ASSERT_TRUE(saved.ok) << saved.dialog_text;
    EXPECT_EQ(saved.line, "[INFO] 已保存配置：" + path_to_utf8(config_path()));
    EXPECT_FALSE(missing_config_message());
    const std::string text = config_text();
    EXPECT_NE(text.find("# Copy this file to config.yaml"), std::string::npos);
    EXPECT_NE(text.find("  Cookie: \"did=web_9; userId=5\""), std::string::npos) << text;
    EXPECT_TRUE(load_config("1").ok);
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(config_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif

    // Saved without a paste, a first file is written all the same.
    std::filesystem::remove(config_path());
    ASSERT_TRUE(save_settings_form(config_path(), before, before).ok);
    EXPECT_TRUE(std::filesystem::exists(config_path()));
}

// The folder shown for the id in 用户ID: a plain id or a profile address fills it in; a share
// link, an id that would leave the folder and an empty entry leave {user_id}.
TEST_F(SettingsFormTest, PreviewShowsTheFolderOfTheTypedId) {
    SettingsForm form;
    form.save_folder = path_to_utf8(dir.path() / "存档");
    form.save_tail = "{user_id}";
    const std::string base = "保存到：" + path_to_utf8((dir.path() / "存档").lexically_normal());
    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    const struct {
        const char* typed;
        std::string shown;
    } cases[] = {
        {" 3xabc ", base + "/3xabc"},
        {"https://www.kuaishou.com/profile/3xdef?source=x", base + "/3xdef"},
        {"看看 https://v.kuaishou.com/AbC 的作品", base + "/{user_id}"},
        {"..", base + "/{user_id}"},
        {"", base + "/{user_id}"},
    };
    for (const auto& c : cases) {
        std::string expected = c.shown;
#ifdef _WIN32
        expected.replace(expected.rfind('/'), 1, sep);
#endif
        EXPECT_EQ(save_folder_preview(form, c.typed), expected) << c.typed;
    }
    form.save_folder = "relative";
    EXPECT_EQ(save_folder_preview(form, "9"),
              "保存到：" + path_to_utf8((std::filesystem::current_path() / "relative" / "9").lexically_normal()));
}

// The presses: without config.yaml, one line (the one a crawl gives) and the dialog instead;
// 保存 logs where it wrote, and a second 保存 without a change logs nothing.
TEST_F(SettingsFormTest, PressesLogTheirLines) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(log_missing_config(nullptr));
    SettingsForm before = open_settings_form();
    SettingsForm after = before;
    after.retries = 2;
    EXPECT_TRUE(press_save_settings(before, after, nullptr).ok);
    EXPECT_FALSE(log_missing_config(nullptr));
    before = open_settings_form();
    EXPECT_EQ(before.retries, 2);
    EXPECT_TRUE(press_save_settings(before, before, nullptr).ok);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string path = path_to_utf8(config_path());
    EXPECT_NE(out.find("配置加载失败：找不到配置文件 " + path + "（请确保config.yaml在程序目录）\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[INFO] 已保存配置：" + path + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("已保存配置"), out.rfind("已保存配置")) << out;
}

}  // namespace
