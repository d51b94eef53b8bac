#include "cookies/cookie_setting.h"

#include <algorithm>
#include <optional>

#include "cookies/cookie_json.h"
#include "cookies/netscape_file.h"
#include "system/user_file.h"
#include "util/files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SAVED_COOKIES_FILE = "cookies.txt";

std::optional<std::string> text_key(const Config& config, const char* name) {
    if (!config.contains(name) || !config[name].is_string() || config[name].get<std::string>().empty()) return std::nullopt;
    return config[name].get<std::string>();
}

std::string api_url_of(const Config& config) { return text_key(config, "api_url").value_or(""); }

std::string file_summary(const Config& config, const fs::path& file, std::int64_t now) {
    const std::string name = path_to_utf8(file.filename());
    const FileBytes bytes = read_whole_file(file);
    if (!bytes.bytes) return "已设置：" + name + "，但无法读取";
    std::vector<Cookie> cookies;
    if (auto json = parse_json_cookies(*bytes.bytes)) cookies = std::move(json->cookies);
    else cookies = parse_netscape_cookies(*bytes.bytes).cookies;
    std::string text = "已设置：" + std::to_string(cookies.size()) + " 个 Cookie，来自 " + name;
    std::optional<std::int64_t> earliest;
    for (const Cookie* c : cookies_for_feed(cookies, api_url_of(config)))
        if (c->expiry != 0) earliest = std::min(earliest.value_or(c->expiry), c->expiry);
    if (earliest) text += "，最早 " + cookie_date_text(*earliest, now) + "过期";
    return text;
}

}  // namespace

std::string cookie_setting_summary(const Config& config, const fs::path& config_dir, std::int64_t now) {
    if (auto browser = text_key(config, "cookies_from_browser")) return "已设置：Firefox 配置文件（" + *browser + "）";
    if (auto file = text_key(config, "cookies_file")) return file_summary(config, config_dir / path_from_utf8(*file), now);
    if (config.contains("headers") && config["headers"].is_object()) {
        const Config& headers = config["headers"];
        if (headers.contains("Cookie") && headers["Cookie"].is_string()) {
            const PastedCookies read = recognise_pasted_cookies(headers["Cookie"].get<std::string>());
            if (read.format == PasteFormat::Header)
                return "已设置：" + std::to_string(read.cookies.size()) + " 个 Cookie，来自 headers.Cookie";
        }
    }
    return "未设置";
}

std::vector<ConfigChange> pasted_cookie_changes(const PastedCookies& pasted) {
    switch (pasted.format) {
        case PasteFormat::Header:
            return {{"headers.Cookie", pasted.header}, {"cookies_file", std::nullopt}, {"cookies_from_browser", std::nullopt}};
        case PasteFormat::Netscape:
        case PasteFormat::Json:
            return {{"cookies_file", SAVED_COOKIES_FILE}, {"headers.Cookie", std::nullopt}, {"cookies_from_browser", std::nullopt}};
        default:
            return {};
    }
}

ConfigSaveResult save_pasted_cookies(const fs::path& config_path, const PastedCookies& pasted, std::vector<ConfigChange> other) {
    std::vector<ConfigChange> changes = pasted_cookie_changes(pasted);
    if (changes.empty()) return {false, false, "无法识别粘贴的 Cookie，未保存", {}};
    if (pasted.format != PasteFormat::Header) {
        const std::string text = netscape_text(pasted.cookies);
        const auto written = edit_user_file(config_path.parent_path() / SAVED_COOKIES_FILE,
                                            [&](const std::optional<std::string>&) { return std::optional<std::string>(text); },
                                            NewFileMode::Private);
        if (written) return {false, false, "Cookie 保存失败：" + *written, {}};
    }
    changes.insert(changes.end(), std::make_move_iterator(other.begin()), std::make_move_iterator(other.end()));
    return save_config_changes(config_path, changes);
}
