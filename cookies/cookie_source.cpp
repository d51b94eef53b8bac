#include "cookies/cookie_source.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <variant>

#include "cookies/cookie_json.h"
#include "cookies/cookie_places.h"
#include "cookies/firefox_cookies.h"
#include "cookies/firefox_profiles.h"
#include "cookies/netscape_file.h"
#include "runlog/clock.h"
#include "util/files.h"
#include "util/small_file.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t WARNING_SECONDS = 24 * 60 * 60;

// A source read whole: its cookies and the counts its line gives.
struct SourceRead {
    std::string name;               // for lines: the file, or "Firefox 配置文件 {folder}"
    std::vector<Cookie> cookies;
    std::vector<std::string> notes;  // "1 行无法识别", …
    std::vector<std::string> warnings;  // lines that follow the count
    std::string export_hint;         // what to do when they have all expired
};

using Read = std::variant<SourceRead, std::string>;

std::string time_text(std::int64_t unix_seconds) {
    return local_time_text(std::chrono::system_clock::time_point(std::chrono::seconds(unix_seconds)));
}

// "第 3 行（com）、第 8 行（co.uk）", the first few of them.
std::string suffix_lines_text(const std::vector<NetscapeFile::SuffixLine>& lines) {
    constexpr std::size_t SHOWN = 5;
    std::string text;
    for (std::size_t k = 0; k < lines.size() && k < SHOWN; ++k)
        text += (k ? "、" : "") + ("第 " + std::to_string(lines[k].line) + " 行（" + lines[k].domain + "）");
    if (lines.size() > SHOWN) text += "等 " + std::to_string(lines.size()) + " 行";
    return text;
}

Read read_file_source(const fs::path& file) {
    const std::string shown = path_to_utf8(file);
    std::error_code ec;
    if (!fs::exists(file, ec)) return "找不到 Cookie 文件 " + shown;
    if (fs::is_directory(file, ec)) return "Cookie 文件是一个文件夹：" + shown;
    const FileBytes bytes = read_small_file(file);
    if (!bytes.bytes)
        return "无法读取 Cookie 文件 " + shown + "（" + small_file_failure(bytes) + "）";
    NetscapeFile parsed = parse_netscape_cookies(*bytes.bytes);
    if (parsed.json) {
        // The JSON of a browser's export extension is read as well; any other JSON is not.
        auto exported = parse_json_cookies(*bytes.bytes);
        if (!exported) return "Cookie 文件是 JSON 格式，但不是浏览器扩展导出的 Cookie：" + shown + "（请以 cookies.txt 格式导出）";
        parsed.cookies = std::move(exported->cookies);
        parsed.unreadable = exported->unreadable;
    }
    const std::string unreadable_unit = parsed.json ? " 项无法识别" : " 行无法识别";
    const std::string suffix_text =
        parsed.public_suffix.empty() ? std::string() : suffix_lines_text(parsed.public_suffix) + "的域名是公共后缀";
    if (parsed.cookies.empty()) {
        std::string why = parsed.unreadable ? std::to_string(parsed.unreadable) + unreadable_unit : std::string();
        if (!suffix_text.empty()) why += (why.empty() ? "" : "，") + suffix_text;
        return "Cookie 文件中没有 Cookie：" + shown + (why.empty() ? std::string() : "（" + why + "）");
    }
    SourceRead read{shown, parsed.cookies, {}, {}, "请在浏览器中重新登录后重新导出 " + shown};
    // A cookie for a public suffix would go to every site beneath it.
    if (!suffix_text.empty())
        read.warnings.push_back("[WARN] Cookie 文件 " + shown + " " + suffix_text + "，这些行的 Cookie 不会发送");
    if (readable_by_others(file))
        read.warnings.push_back("[WARN] Cookie 文件 " + shown + " 其他用户也能读取，建议执行：chmod 600 " + shown);
    if (parsed.unreadable) read.notes.push_back(std::to_string(parsed.unreadable) + unreadable_unit);
    return read;
}

Read read_firefox_source(const std::string& profile) {
    const auto chosen = choose_firefox_profile(firefox_roots_here(), profile);
    if (auto* error = std::get_if<std::string>(&chosen)) return *error;
    const fs::path& dir = std::get<fs::path>(chosen);
    auto cookies = read_firefox_cookies(dir);
    if (auto* error = std::get_if<std::string>(&cookies)) return *error;
    FirefoxCookies& found = std::get<FirefoxCookies>(cookies);
    SourceRead read{"Firefox 配置文件 " + path_to_utf8(dir), std::move(found.cookies), {}, {},
                    "请在 Firefox 中重新登录（勾选“记住我”）"};
    if (found.containers) read.notes.push_back(std::to_string(found.containers) + " 个属于容器标签页，未使用");
    if (!found.public_suffix.empty()) {
        std::vector<std::string> domains;
        for (const std::string& domain : found.public_suffix)
            if (std::find(domains.begin(), domains.end(), domain) == domains.end()) domains.push_back(domain);
        std::string listed;
        for (const std::string& domain : domains) listed += (listed.empty() ? "" : "、") + domain;
        read.warnings.push_back("[WARN] " + read.name + " 中有 " + std::to_string(found.public_suffix.size()) +
                                " 个 Cookie 的域名是公共后缀（" + listed + "），不会发送");
    }
    return read;
}

// The source the options or, without them, the keys name.
struct SourceName {
    enum class Kind { None, File, Firefox } kind = Kind::None;
    fs::path file;
    std::string profile;  // empty: the default profile
};

std::variant<SourceName, std::string> firefox_named(std::string_view choice) {
    if (auto error = browser_choice_error(choice)) return *error;
    return SourceName{SourceName::Kind::Firefox, {}, browser_profile(choice)};
}

// A key that is absent or null gives nothing; one that is there must be text.
std::variant<std::optional<std::string>, std::string> text_key(const Config& config, const char* name) {
    if (!config.contains(name) || config[name].is_null()) return std::optional<std::string>{};
    if (!config[name].is_string() || config[name].get<std::string>().empty())
        return std::string("配置项 ") + name + " 必须是非空文本";
    return std::optional<std::string>{config[name].get<std::string>()};
}

std::variant<SourceName, std::string> source_named(const CookieOptions& given, const Config& config,
                                                   const fs::path& config_dir) {
    if (given.file) return SourceName{SourceName::Kind::File, path_from_utf8(*given.file), {}};
    if (given.browser) return firefox_named(*given.browser);
    const auto file = text_key(config, "cookies_file");
    const auto browser = text_key(config, "cookies_from_browser");
    if (auto* error = std::get_if<std::string>(&file)) return *error;
    if (auto* error = std::get_if<std::string>(&browser)) return *error;
    const auto& file_value = std::get<0>(file);
    const auto& browser_value = std::get<0>(browser);
    if (file_value && browser_value) return std::string("配置项 cookies_file 和 cookies_from_browser 只能填写一个");
    if (file_value) return SourceName{SourceName::Kind::File, config_dir / path_from_utf8(*file_value), {}};
    if (browser_value) return firefox_named(*browser_value);
    return SourceName{};
}

// Whether headers holds a Cookie entry that would be sent (any letter case, not null).
bool has_cookie_header(const Config& config) {
    if (!config.contains("headers") || !config["headers"].is_object()) return false;
    for (const auto& [name, value] : config["headers"].items())
        if (ascii_lower(name) == "cookie" && !value.is_null()) return true;
    return false;
}

// The checks against the feed's address: cookies there at all, not all expired, not expiring
// within a day, not too many.
bool check_for_feed(const SourceRead& read, const RequestTarget& feed, std::int64_t now, std::vector<std::string>& lines) {
    std::vector<const Cookie*> applying;
    for (const Cookie& c : read.cookies)
        if (applies_to(c, feed)) applying.push_back(&c);
    if (applying.empty()) {
        lines.push_back("[ERR] Cookie 读取失败：" + read.name + " 中没有适用于 " + feed.host +
                        " 的 Cookie，爬取未开始（请确认导出前已在浏览器中登录该网站）");
        return false;
    }
    std::vector<const Cookie*> live;
    for (const Cookie* c : applying)
        if (!is_expired(*c, now)) live.push_back(c);
    if (live.empty()) {
        std::int64_t last = 0;
        for (const Cookie* c : applying) last = std::max(last, c->expiry);
        lines.push_back("[ERR] Cookie 已过期：" + read.name + " 中适用于 " + feed.host + " 的 " +
                        std::to_string(applying.size()) + " 个 Cookie 已全部过期（最晚一个于 " + time_text(last) +
                        " 过期），爬取未开始（" + read.export_hint + "）");
        return false;
    }
    std::optional<std::int64_t> soonest;
    for (const Cookie* c : live)
        if (c->expiry != 0 && c->expiry - now <= WARNING_SECONDS) soonest = std::min(soonest.value_or(c->expiry), c->expiry);
    if (soonest)
        lines.push_back("[WARN] 适用于 " + feed.host + " 的 Cookie 将于 " + time_text(*soonest) + " 过期（24 小时内），" +
                        read.export_hint);
    if (live.size() > MAX_COOKIES_PER_REQUEST)
        lines.push_back("[WARN] 适用于 " + feed.host + " 的 Cookie 有 " + std::to_string(live.size()) + " 个，只发送前 " +
                        std::to_string(MAX_COOKIES_PER_REQUEST) + " 个（Cookie 来源可能有误）");
    return true;
}

}  // namespace

std::optional<std::string> browser_choice_error(std::string_view choice) {
    const std::string_view name = choice.substr(0, choice.find(':'));
    const std::string browser = ascii_lower(name);
    if (browser == "firefox") return std::nullopt;
    for (const char* chromium : {"chrome", "chromium", "edge", "brave", "opera", "vivaldi"})
        if (browser == chromium)
            return "无法从 " + std::string(name) +
                   " 读取 Cookie：Chromium 系浏览器的 Cookie 只有浏览器自己能解密，请改用 Firefox 或导出 cookies.txt";
    return "不支持的浏览器：" + std::string(name) + "（只支持 firefox）";
}

std::string browser_profile(std::string_view choice) {
    const std::size_t colon = choice.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(choice.substr(colon + 1));
}

CookieStart start_cookie_source(const CookieOptions& given, const Config& config, const fs::path& config_dir,
                                std::int64_t now) {
    CookieStart start;
    auto fail = [&](const std::string& why) {
        start.lines.push_back("[ERR] Cookie 读取失败：" + why + "，爬取未开始");
        start.can_start = false;
        return start;
    };
    const auto named = source_named(given, config, config_dir);
    if (auto* error = std::get_if<std::string>(&named)) return fail(*error);
    const SourceName& source = std::get<SourceName>(named);
    if (source.kind == SourceName::Kind::None) return start;

    const Read read = source.kind == SourceName::Kind::File ? read_file_source(source.file)
                                                            : read_firefox_source(source.profile);
    if (auto* error = std::get_if<std::string>(&read)) return fail(*error);
    const SourceRead& got = std::get<SourceRead>(read);

    std::vector<std::string> notes;
    const auto expired = std::count_if(got.cookies.begin(), got.cookies.end(), [&](const Cookie& c) { return is_expired(c, now); });
    if (expired) notes.push_back(std::to_string(expired) + " 个已过期");
    notes.insert(notes.end(), got.notes.begin(), got.notes.end());
    std::string counts;
    for (const std::string& note : notes) counts += (counts.empty() ? "" : "，") + note;
    start.lines.push_back("[INFO] 已从 " + got.name + " 读取 Cookie " + std::to_string(got.cookies.size()) + " 个" +
                          (counts.empty() ? "" : "（" + counts + "）"));
    start.lines.insert(start.lines.end(), got.warnings.begin(), got.warnings.end());
    if (has_cookie_header(config))
        start.lines.push_back("[INFO] 使用 " + got.name + " 中的 Cookie，不再发送配置项 headers.Cookie");

    // Without a usable feed address the first page fails on its own, as it always has.
    if (config.contains("api_url") && config["api_url"].is_string())
        if (const auto feed = request_target(config["api_url"].get<std::string>()))
            if (!check_for_feed(got, *feed, now, start.lines)) {
                start.can_start = false;
                return start;
            }
    start.jar = got.cookies;
    return start;
}
