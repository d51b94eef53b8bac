#include "cookies/firefox_profiles.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

#include "util/files.h"
#include "util/small_file.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// profiles.ini writes paths with "/" on every system.
fs::path profile_path(const fs::path& root, std::string_view value, bool relative) {
    const fs::path p = path_from_utf8(value);
    return (relative ? root / p : p).lexically_normal();
}

struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
    std::string get(std::string_view key) const {
        for (const auto& [k, v] : keys)
            if (k == key) return v;
        return {};
    }
};

std::vector<Section> sections_of(std::string_view ini) {
    std::vector<Section> sections;
    if (ini.starts_with("\xEF\xBB\xBF")) ini.remove_prefix(3);
    while (!ini.empty()) {
        const std::size_t end = ini.find('\n');
        const std::string_view line = trimmed(ini.substr(0, end));
        ini = end == std::string_view::npos ? std::string_view() : ini.substr(end + 1);
        if (line.starts_with('[') && line.ends_with(']')) {
            sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
        } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos && !sections.empty()) {
            sections.back().keys.emplace_back(std::string(trimmed(line.substr(0, eq))), std::string(trimmed(line.substr(eq + 1))));
        }
    }
    return sections;
}

// The profiles that root's profiles.ini lists (none without one), or why it cannot be read.
std::variant<std::vector<FirefoxProfile>, std::string> profiles_in(const fs::path& root) {
    const FileBytes ini = read_small_file(root / "profiles.ini");
    if (ini.opened && ini.error == EFBIG) return "无法读取 " + path_to_utf8(root / "profiles.ini") + "（" + small_file_failure(ini) + "）";
    return ini.bytes ? parse_profiles_ini(*ini.bytes, root) : std::vector<FirefoxProfile>{};
}

fs::file_time_type cookies_changed(const fs::path& dir) {
    std::error_code ec;
    const auto t = fs::last_write_time(dir / "cookies.sqlite", ec);
    return ec ? fs::file_time_type::min() : t;
}

// The one whose cookies changed last; the first of equals.
const FirefoxProfile* newest(const std::vector<const FirefoxProfile*>& candidates) {
    const FirefoxProfile* best = nullptr;
    for (const FirefoxProfile* p : candidates)
        if (!best || cookies_changed(p->dir) > cookies_changed(best->dir)) best = p;
    return best;
}

std::string places_text(const std::vector<fs::path>& roots) {
    std::string out;
    for (const fs::path& root : roots) out += (out.empty() ? "" : "、") + path_to_utf8(root);
    return out.empty() ? "（无）" : out;
}

}  // namespace

std::vector<fs::path> firefox_roots_posix(const std::optional<fs::path>& home, const std::optional<fs::path>& xdg_config_home) {
    std::vector<fs::path> roots;
    if (xdg_config_home && xdg_config_home->is_absolute())
        roots.push_back(*xdg_config_home / "mozilla" / "firefox");
    else if (home && home->is_absolute())
        roots.push_back(*home / ".config" / "mozilla" / "firefox");
    if (home && home->is_absolute()) {
        roots.push_back(*home / ".mozilla" / "firefox");
        const fs::path flatpak = *home / ".var" / "app" / "org.mozilla.firefox";
        roots.push_back(flatpak / ".mozilla" / "firefox");
        roots.push_back(flatpak / "config" / "mozilla" / "firefox");
        roots.push_back(*home / "snap" / "firefox" / "common" / ".mozilla" / "firefox");
    }
    return roots;
}

std::vector<fs::path> firefox_roots_windows(const std::optional<fs::path>& app_data, const std::optional<fs::path>& local_app_data) {
    std::vector<fs::path> roots;
    if (app_data) roots.push_back(*app_data / "Mozilla" / "Firefox");
    if (local_app_data)
        roots.push_back(*local_app_data / "Packages" / "Mozilla.Firefox_n80bbvh6b1yt2" / "LocalCache" / "Roaming" /
                        "Mozilla" / "Firefox");
    return roots;
}

std::vector<FirefoxProfile> parse_profiles_ini(std::string_view ini, const fs::path& root) {
    const std::vector<Section> sections = sections_of(ini);
    std::vector<fs::path> install_defaults;
    for (const Section& s : sections)
        if (s.name.starts_with("Install") && !s.get("Default").empty())
            install_defaults.push_back(profile_path(root, s.get("Default"), !path_from_utf8(s.get("Default")).is_absolute()));
    std::vector<FirefoxProfile> profiles;
    for (const Section& s : sections) {
        if (!s.name.starts_with("Profile") || s.get("Path").empty()) continue;
        FirefoxProfile p;
        p.name = s.get("Name");
        p.dir = profile_path(root, s.get("Path"), s.get("IsRelative") != "0");
        p.marked_default = s.get("Default") == "1";
        p.install_default = std::find(install_defaults.begin(), install_defaults.end(), p.dir) != install_defaults.end();
        profiles.push_back(std::move(p));
    }
    return profiles;
}

std::variant<fs::path, std::string> choose_firefox_profile(const std::vector<fs::path>& roots, std::string_view wanted) {
    std::vector<FirefoxProfile> all;
    for (const fs::path& root : roots) {
        auto read = profiles_in(root);
        if (auto* error = std::get_if<std::string>(&read)) return std::move(*error);
        auto& found = std::get<std::vector<FirefoxProfile>>(read);
        all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    std::error_code ec;
    if (!wanted.empty()) {
        for (const FirefoxProfile& p : all)
            if (p.name == wanted || path_to_utf8(p.dir.filename()) == wanted) return p.dir;
        // Not a listed name: a folder of its own (a copied or portable profile).
        const fs::path as_path = path_from_utf8(wanted);
        if (fs::is_directory(as_path, ec)) return as_path;
        return "找不到 Firefox 配置文件 " + std::string(wanted) + "（已查找：" + places_text(roots) + "）";
    }
    for (auto rule : {&FirefoxProfile::install_default, &FirefoxProfile::marked_default}) {
        std::vector<const FirefoxProfile*> candidates;
        for (const FirefoxProfile& p : all)
            if (p.*rule && fs::is_directory(p.dir, ec)) candidates.push_back(&p);
        if (!candidates.empty()) return newest(candidates)->dir;
    }
    std::vector<const FirefoxProfile*> candidates;
    for (const FirefoxProfile& p : all)
        if (fs::exists(p.dir / "cookies.sqlite", ec)) candidates.push_back(&p);
    if (!candidates.empty()) return newest(candidates)->dir;
    return "找不到 Firefox 配置文件（已查找：" + places_text(roots) + "）";
}
