#include "window/auto_sync_setting.h"

#include <variant>

#include "config/config_edit.h"
#include "system/data_dir.h"
#include "system/user_file.h"

// The one place where the window's 自动同步 choice reaches config.yaml: only that key changes,
// every other byte of the file stays. Without a file yet, it starts from the example, as any
// window edit of the configuration does.
std::optional<std::string> save_auto_sync_hours(int hours) {
    std::optional<std::string> refusal;
    const auto error = edit_user_file(
        data_dir() / "config.yaml",
        [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            const std::string_view text = current ? std::string_view(*current) : config_example_text();
            auto edited = edit_config_text(text, {{"auto_sync_hours", nlohmann::ordered_json(hours)}});
            if (auto* refused = std::get_if<ConfigEditRefusal>(&edited)) {
                refusal = refused->text;
                return std::nullopt;
            }
            return std::get<std::string>(std::move(edited));
        },
        NewFileMode::Private);
    if (refusal) return "[WARN] " + *refusal;
    if (error) return "[WARN] 无法保存自动同步的设置到 config.yaml：" + *error;
    return std::nullopt;
}
