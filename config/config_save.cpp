/*
 * Runs edit_config_text as a callback of edit_user_file and turns the outcome into a
 * ConfigSaveResult. The callback can only return text or nullopt, so the details of a refusal
 * leave it through a captured variable.
 */
#include "config/config_save.h"

#include <optional>

#include "system/data_dir.h"
#include "system/user_file.h"
#include "util/files.h"

ConfigSaveResult save_config_changes(const std::filesystem::path& config_path, const std::vector<ConfigChange>& changes) {
    ConfigSaveResult result;
    std::optional<ConfigEditRefusal> refusal;
    const auto editor = [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        result.created = !current.has_value();
        auto edited = edit_config_text(current ? std::string_view(*current) : config_example_text(), changes);
        if (auto* r = std::get_if<ConfigEditRefusal>(&edited)) {
            refusal = std::move(*r);
            return std::nullopt;
        }
        return std::get<std::string>(std::move(edited));
    };
    // A file error is reported ahead of a refusal, and `ok` stays false on both paths.
    if (auto error = edit_user_file(config_path, editor, NewFileMode::Private)) {
        result.message = std::move(*error);
        return result;
    }
    if (refusal) {
        result.message = std::move(refusal->text);
        result.refused_key = std::move(refusal->key);
        return result;
    }
    result.ok = true;
    result.message = "已保存配置：" + path_to_utf8(config_path);
    return result;
}

std::filesystem::path config_file_path() { return data_dir() / "config.yaml"; }
