#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "config/library_keys.h"

// The 设置 dialog's values and what saving them does, the same in every front end: the dialog
// only shows a SettingsForm and hands the edited one back.

// The texts of the dialog.
inline constexpr const char* SETTINGS_TEXT = "设置";
inline constexpr const char* SETTINGS_TITLE = "设置";
inline constexpr const char* SAVE_FOLDER_LABEL = "保存位置：";
inline constexpr const char* BROWSE_TEXT = "浏览…";
inline constexpr const char* COOKIE_LABEL = "登录 Cookie：";
inline constexpr const char* COOKIE_PASTE_TEXT = "粘贴";
inline constexpr const char* COOKIE_FILE_TEXT = "cookies.txt 文件";
inline constexpr const char* COOKIE_FIREFOX_TEXT = "Firefox";
inline constexpr const char* FIREFOX_DEFAULT_PROFILE = "（默认配置文件）";
inline constexpr const char* INTERVAL_LABEL = "每页间隔（秒）：";
inline constexpr const char* JOBS_SETTING_LABEL = "同时下载：";
inline constexpr const char* RETRIES_LABEL = "失败重试：";
inline constexpr const char* SIDECARS_LABEL = "保存附加文件：";
inline constexpr const char* SIDECAR_INFO_TEXT = "info.json";
inline constexpr const char* SIDECAR_COVER_TEXT = "封面";
inline constexpr const char* SIDECAR_NFO_TEXT = "NFO（媒体库）";
inline constexpr const char* SAVE_TEXT = "保存";
inline constexpr const char* CANCEL_TEXT = "取消";
inline constexpr const char* CHECK_LOGIN_TEXT = "检查登录";
inline constexpr const char* CHECKING_LOGIN_TEXT = "正在检查登录…";
inline constexpr const char* PASTE_HINT = "在此粘贴 Cookie 请求头、cookies.txt 文件内容，或浏览器 Cookie 扩展导出的 JSON";
inline constexpr double MAX_INTERVAL_SECONDS = 3600;

enum class CookieChoice { Paste, File, Firefox };

struct SettingsForm {
    // 保存位置: the folder part of save_dir_prefix, as a plain path (braces are the template's
    // business, not the folder's), and what follows it ("{user_id}"), kept as it is.
    std::string save_folder;
    std::string save_tail;
    char separator = '/';  // between the two, as the file writes it
    double interval = 2;
    int concurrent_downloads = 1;
    int retries = 0;
    CookieChoice cookie_choice = CookieChoice::Paste;
    std::string pasted;           // the box's text: never filled from the files
    std::string cookies_file;     // cookies_file as written (relative to config.yaml's folder)
    std::string firefox_profile;  // the profile after "firefox:", empty for the default one
    Sidecars sidecars;
    // Shown, not saved.
    std::string cookie_status;  // what is set now, never a value ("已设置：…", "未设置")
    std::string api_url;        // the feed, for counting the pasted cookies that go there
};

// The dialog's values as config.yaml holds them; with no (readable) file, those of the
// example carried inside the program. `config_dir` holds config.yaml; `now` in Unix seconds.
[[nodiscard]] SettingsForm read_settings_form(const std::optional<Config>& written, const std::filesystem::path& config_dir,
                                              std::int64_t now);

// The folder a crawl of the id (or profile address) typed in 用户ID would save into, as an
// absolute path: "保存到：/home/you/kuaishou_videos/123". Without an id, or for a link that
// only a request can resolve, {user_id} stands in its place.
[[nodiscard]] std::string save_folder_preview(const SettingsForm& form, std::string_view user_id_text);

// The line under the paste box: what the pasted text was recognised as (never a value), or,
// with an empty box, what is set now.
[[nodiscard]] std::string paste_status(const SettingsForm& form, std::int64_t now);

// The names of the Firefox profiles found on this computer, for the list.
[[nodiscard]] std::vector<std::string> firefox_profile_names();

struct SettingsSaveResult {
    bool ok = false;
    // For the log: "[INFO] 已保存配置：{path}" when written, otherwise the "[ERR] …" line that
    // says why nothing was written. Empty when nothing had changed.
    std::string line;
    std::string dialog_text;  // the same without the level, for the dialog
};

// Saves what differs between `before` (as read) and `after` (as edited): only those keys of
// config.yaml change, and a pasted cookies.txt or JSON text goes to cookies.txt beside it.
// config.yaml is created from the example when missing. Nothing is written when a value
// cannot be used (an unrecognised paste, no file chosen, a number out of range).
[[nodiscard]] SettingsSaveResult save_settings_form(const std::filesystem::path& config_path, const SettingsForm& before,
                                                    const SettingsForm& after);
