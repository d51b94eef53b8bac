#include "config/config.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <variant>

#include "system/data_dir.h"
#include "config/library_keys.h"
#include "config/run_keys.h"
#include "config/template.h"
#include "config/yaml_tree.h"
#include "util/files.h"
#include "util/text.h"

namespace {

std::mutex CONFIG_MUTEX;
std::shared_ptr<const Config> CONFIG;

struct LoadFailure {
    std::string text;
};

// The messages name the full path, so that a first run shows where config.yaml belongs.
std::string read_file(const std::filesystem::path& path) {
    FileBytes file = read_whole_file(path);
    if (file.bytes) return std::move(*file.bytes);
    if (!file.opened && file.error == ENOENT) throw LoadFailure{"找不到配置文件 " + path_to_utf8(path)};
    if (!file.opened) throw LoadFailure{"无法打开文件 " + path_to_utf8(path) + "（" + errno_text(file.error) + "）"};
    throw LoadFailure{"读取文件失败 " + path_to_utf8(path) + "（" + errno_text(file.error) + "）"};
}

void fill(Config& parent, const std::string& key, const std::string& where, std::string_view user_id,
          const std::string& target_key) {
    if (!parent.contains(key)) throw LoadFailure{"缺少配置项 " + where};
    const Config& value = parent[key];
    if (!value.is_string()) throw LoadFailure{"配置项 " + where + " 必须是文本"};
    auto filled = fill_template(value.get<std::string>(), user_id);
    if (auto* err = std::get_if<TemplateError>(&filled)) throw LoadFailure{"配置项 " + where + " 模板错误：" + err->text};
    parent[target_key] = std::get<std::string>(std::move(filled));
}

// config.yaml as a tree of plain data, before any template is filled.
Config parse_file() {
    std::string text = read_file(data_dir() / "config.yaml");
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (!is_valid_utf8(text)) throw LoadFailure{"config.yaml 不是有效的UTF-8文本"};
    auto parsed = parse_yaml_document(text);
    if (auto* err = std::get_if<YamlError>(&parsed)) throw LoadFailure{err->text};
    Config config = std::get<Config>(std::move(parsed));
    if (!config.is_object()) throw LoadFailure{"config.yaml 的顶层必须是映射（键: 值）"};
    return config;
}

Config parse(std::string_view user_id) {
    Config config = parse_file();
    if (!config.contains("headers")) throw LoadFailure{"缺少配置项 headers"};
    Config& headers = config["headers"];
    if (!headers.is_object()) throw LoadFailure{"配置项 headers 必须是映射"};
    fill(headers, "Referer", "headers.Referer", user_id, "Referer");
    fill(headers, "profile_referer", "headers.profile_referer", user_id, "profile_referer");
    fill(config, "save_dir_prefix", "save_dir_prefix", user_id, "save_dir");
    if (auto err = check_run_keys(config)) throw LoadFailure{*err};
    if (auto err = check_library_keys(config)) throw LoadFailure{*err};
    return config;
}

std::string failure_message(const std::string& why) { return "配置加载失败：" + why + "（请确保config.yaml在程序目录）"; }

}  // namespace

LoadResult load_config(std::string_view user_id) {
    try {
        auto config = std::make_shared<const Config>(parse(user_id));
        {
            std::lock_guard lock(CONFIG_MUTEX);
            CONFIG = config;
        }
        return {true, "配置加载成功", std::move(config)};
    } catch (const LoadFailure& f) {
        return {false, failure_message(f.text), nullptr};
    } catch (const std::exception& e) {
        return {false, failure_message(e.what()), nullptr};
    }
}

std::shared_ptr<const Config> config_in_force() {
    std::lock_guard lock(CONFIG_MUTEX);
    return CONFIG;
}

std::optional<std::string> missing_config_message() {
    const std::filesystem::path path = data_dir() / "config.yaml";
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) return std::nullopt;
    return failure_message("找不到配置文件 " + path_to_utf8(path));
}

std::optional<Config> read_config_as_written() {
    try {
        return parse_file();
    } catch (const LoadFailure&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
