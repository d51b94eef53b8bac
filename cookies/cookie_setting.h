#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config.h"
#include "config/config_save.h"
#include "cookies/cookie_paste.h"

// The login cookie as the settings dialog shows and saves it.

// What is set now, in one line that never shows a value: "已设置：9 个 Cookie，来自 cookies.txt，
// 最早 12 月 20 日过期", "已设置：5 个 Cookie，来自 headers.Cookie", "已设置：Firefox 配置文件
// （firefox）", or "未设置". `config` as written; `config_dir` holds config.yaml.
[[nodiscard]] std::string cookie_setting_summary(const Config& config, const std::filesystem::path& config_dir,
                                                 std::int64_t now);

// The changes to config.yaml that make a recognised paste the login: a header value becomes
// headers.Cookie (and the file or browser keys go); a cookies.txt text or a JSON export goes
// to cookies.txt beside config.yaml, which cookies_file then names (and headers.Cookie and
// the browser key go). Empty for a paste that was not recognised.
[[nodiscard]] std::vector<ConfigChange> pasted_cookie_changes(const PastedCookies& pasted);

// Saves the paste with `other` changes (the dialog's other values): cookies.txt first
// (readable by the user alone when new), then config.yaml (created from the example when
// missing). Nothing is written for a paste that was not recognised.
[[nodiscard]] ConfigSaveResult save_pasted_cookies(const std::filesystem::path& config_path, const PastedCookies& pasted,
                                                   std::vector<ConfigChange> other);
