#include "window/settings_form.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <variant>

#include "config/config_edit.h"
#include "config/config_save.h"
#include "config/run_keys.h"
#include "config/template.h"
#include "config/yaml_tree.h"
#include "cookies/cookie_paste.h"
#include "cookies/cookie_places.h"
#include "cookies/cookie_setting.h"
#include "cookies/cookie_source.h"
#include "cookies/firefox_profiles.h"
#include "links/profile_link.h"
#include "util/files.h"
#include "util/small_file.h"
#include "util/text.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

constexpr std::string_view USER_ID_FIELD = "{user_id}";

std::string text_key(const Config& config, const char* name) {
    return config.contains(name) && config[name].is_string() ? config[name].get<std::string>() : std::string();
}

// The first "{user_id}" that is the template's field, not text inside a literal "{{…}}".
size_t field_at(std::string_view prefix) {
    for (size_t at = prefix.find(USER_ID_FIELD); at != std::string_view::npos; at = prefix.find(USER_ID_FIELD, at + 1)) {
        size_t braces = 0;
        while (braces < at && prefix[at - 1 - braces] == '{') ++braces;
        if (braces % 2 == 0) return at;
    }
    return std::string_view::npos;
}

// A folder's text in the template and back: braces are doubled there.
std::string folder_in_template(std::string_view folder) {
    std::string out;
    for (char c : folder) {
        out += c;
        if (c == '{' || c == '}') out += c;
    }
    return out;
}

std::string folder_from_template(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() && text[i + 1] == text[i]) ++i;
    }
    return out;
}

void split_save_prefix(std::string_view prefix, SettingsForm& form) {
    const size_t field = field_at(prefix);
    if (field == std::string_view::npos) {
        form.save_folder = folder_from_template(prefix);
        return;
    }
    const size_t sep = prefix.find_last_of("/\\", field);
    if (sep == std::string_view::npos) {
        form.save_tail = std::string(prefix);
        return;
    }
    form.separator = prefix[sep];
    // A folder at the root keeps its separator: "/{user_id}" is "/" and "{user_id}".
    form.save_folder = folder_from_template(prefix.substr(0, sep == 0 ? 1 : sep));
    form.save_tail = std::string(prefix.substr(sep + 1));
}

std::string save_prefix_of(const SettingsForm& form) {
    const std::string folder = folder_in_template(form.save_folder);
    if (form.save_tail.empty() || folder.empty()) return folder + form.save_tail;
    if (folder.back() == '/' || folder.back() == '\\') return folder + form.save_tail;
    return folder + form.separator + form.save_tail;
}

std::string firefox_choice(const SettingsForm& form) {
    return form.firefox_profile.empty() ? "firefox" : "firefox:" + form.firefox_profile;
}

ordered_json sidecar_list(const Sidecars& s) {
    ordered_json list = ordered_json::array();
    if (s.info_json) list.push_back("info_json");
    if (s.cover) list.push_back("cover");
    if (s.nfo) list.push_back("nfo");
    return list;
}

ordered_json number(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) return static_cast<long long>(value);
    return value;
}

SettingsSaveResult refused(std::string why) { return {false, "[ERR] " + why, std::move(why)}; }

// Why a value of the form cannot be saved; nullopt when all can.
std::optional<std::string> form_problem(const SettingsForm& f) {
    if (save_prefix_of(f).empty()) return "保存位置不能为空";
    if (auto filled = fill_template(save_prefix_of(f), "x"); std::holds_alternative<TemplateError>(filled))
        return "保存位置无效：" + std::get<TemplateError>(filled).text;
    if (!std::isfinite(f.interval) || f.interval < 0 || f.interval > MAX_INTERVAL_SECONDS)
        return "每页间隔必须在 0 到 " + std::to_string(static_cast<int>(MAX_INTERVAL_SECONDS)) + " 秒之间";
    if (f.concurrent_downloads < 1 || f.concurrent_downloads > MAX_CONCURRENT_DOWNLOADS)
        return "同时下载必须是 1 到 " + std::to_string(MAX_CONCURRENT_DOWNLOADS) + " 之间的整数";
    if (f.retries < 0 || f.retries > MAX_RETRIES) return "失败重试必须是 0 到 " + std::to_string(MAX_RETRIES) + " 之间的整数";
    return std::nullopt;
}

}  // namespace

SettingsForm read_settings_form(const std::optional<Config>& written, const fs::path& config_dir, std::int64_t now) {
    Config config = written.value_or(Config::object());
    if (!written) {
        if (auto example = parse_yaml_document(config_example_text()); std::holds_alternative<ordered_json>(example))
            config = std::get<ordered_json>(std::move(example));
    }
    SettingsForm form;
    split_save_prefix(text_key(config, "save_dir_prefix"), form);
    if (config.contains("interval") && config["interval"].is_number()) form.interval = config["interval"].get<double>();
    if (!check_run_keys(config)) {
        form.concurrent_downloads = concurrent_downloads_of(config);
        form.retries = retries_of(config);
    }
    if (!check_library_keys(config)) form.sidecars = sidecars_of(config);
    if (const std::string browser = text_key(config, "cookies_from_browser"); !browser.empty()) {
        form.cookie_choice = CookieChoice::Firefox;
        form.firefox_profile = browser_profile(browser);
    } else if (const std::string file = text_key(config, "cookies_file"); !file.empty()) {
        form.cookie_choice = CookieChoice::File;
        form.cookies_file = file;
    }
    form.cookie_status = cookie_setting_summary(config, config_dir, now);
    form.api_url = text_key(config, "api_url");
    return form;
}

std::string save_folder_preview(const SettingsForm& form, std::string_view user_id_text) {
    std::string id(USER_ID_FIELD);
    const std::string typed = trim_white_space(user_id_text);
    if (!typed.empty()) {
        const UserText read = read_user_text(typed);
        if (const auto* plain = std::get_if<UserIdText>(&read); plain && !user_text_problem(plain->id)) id = plain->id;
        if (const auto* address = std::get_if<ProfileAddress>(&read); address && !user_text_problem(address->id))
            id = address->id;
    }
    auto filled = fill_template(save_prefix_of(form), id);
    if (const auto* error = std::get_if<TemplateError>(&filled)) return "保存位置无效：" + error->text;
    std::error_code ec;
    fs::path where = fs::absolute(path_from_utf8(std::get<std::string>(filled)), ec);
    if (ec) where = path_from_utf8(std::get<std::string>(filled));
    return "保存到：" + path_to_utf8(where.lexically_normal());
}

std::string paste_status(const SettingsForm& form, std::int64_t now) {
    const std::string_view pasted = trim_ascii_blanks(form.pasted);
    if (pasted.empty()) return form.cookie_status;
    return pasted_cookies_summary(recognise_pasted_cookies(pasted), form.api_url, now);
}

std::vector<std::string> firefox_profile_names() {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const fs::path& root : firefox_roots_here()) {
        const FileBytes ini = read_small_file(root / "profiles.ini");
        if (!ini.bytes) continue;
        for (const FirefoxProfile& p : parse_profiles_ini(*ini.bytes, root))
            if (!p.name.empty() && seen.insert(p.name).second) names.push_back(p.name);
    }
    return names;
}

SettingsSaveResult save_settings_form(const fs::path& config_path, const SettingsForm& before, const SettingsForm& after) {
    if (auto problem = form_problem(after)) return refused(*problem);

    std::vector<ConfigChange> changes;
    if (save_prefix_of(after) != save_prefix_of(before)) changes.push_back({"save_dir_prefix", save_prefix_of(after)});
    if (after.interval != before.interval) changes.push_back({"interval", number(after.interval)});
    if (after.concurrent_downloads != before.concurrent_downloads)
        changes.push_back({"concurrent_downloads", after.concurrent_downloads});
    if (after.retries != before.retries) changes.push_back({"retries", after.retries});
    if (!(after.sidecars == before.sidecars)) {
        if (after.sidecars.any()) changes.push_back({"metadata", sidecar_list(after.sidecars)});
        else changes.push_back({"metadata", std::nullopt});
    }

    std::optional<PastedCookies> pasted;
    switch (after.cookie_choice) {
        case CookieChoice::Paste: {
            const std::string_view text = trim_ascii_blanks(after.pasted);
            if (text.empty()) {
                // An empty box keeps the login that is set; choosing 粘贴 instead of another
                // source needs something pasted.
                if (before.cookie_choice != CookieChoice::Paste) return refused("请先粘贴 Cookie");
                break;
            }
            pasted = recognise_pasted_cookies(text);
            if (pasted_cookie_changes(*pasted).empty()) return refused("无法识别粘贴的 Cookie，未保存");
            break;
        }
        case CookieChoice::File: {
            const std::string file = trim_white_space(after.cookies_file);
            if (file.empty()) return refused("请选择 cookies.txt 文件");
            std::error_code ec;
            if (!fs::is_regular_file(config_path.parent_path() / path_from_utf8(file), ec))
                return refused("找不到 Cookie 文件：" + shown_escaped(file));
            if (before.cookie_choice != CookieChoice::File || file != before.cookies_file) {
                changes.push_back({"cookies_file", file});
                changes.push_back({"cookies_from_browser", std::nullopt});
            }
            break;
        }
        case CookieChoice::Firefox:
            if (auto error = browser_choice_error(firefox_choice(after))) return refused(*error);
            if (before.cookie_choice != CookieChoice::Firefox || after.firefox_profile != before.firefox_profile) {
                changes.push_back({"cookies_from_browser", firefox_choice(after)});
                changes.push_back({"cookies_file", std::nullopt});
            }
            break;
    }

    std::error_code ec;
    const bool file_exists = fs::exists(config_path, ec);
    if (changes.empty() && !pasted && file_exists) return {true, {}, "设置未改变"};
    const ConfigSaveResult saved =
        pasted ? save_pasted_cookies(config_path, *pasted, std::move(changes)) : save_config_changes(config_path, changes);
    if (!saved.ok) return refused(saved.message);
    return {true, "[INFO] " + saved.message, saved.message};
}
