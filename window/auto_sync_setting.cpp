#include "window/auto_sync_setting.h"

#include "config/config_save.h"
#include "runlog/runlog.h"
#include "system/data_dir.h"

// The one place where the window's 自动同步 choice reaches config.yaml: only that key changes,
// every other byte of the file stays, as with any window edit of the configuration.
std::optional<std::string> save_auto_sync_hours(int hours) {
    const ConfigSaveResult saved =
        save_config_changes(data_dir() / "config.yaml", {{"auto_sync_hours", nlohmann::ordered_json(hours)}});
    if (saved.ok) return std::nullopt;
    if (!saved.refused_key.empty()) return "[WARN] " + saved.message;
    return "[WARN] 无法保存自动同步的设置到 config.yaml：" + saved.message;
}

AutostartState change_autostart(const std::filesystem::path& program, bool want, LogView* view) {
    const AutostartChange change = want ? enable_autostart(program) : disable_autostart();
    if (!change.ok) log_info("[WARN] 开机自动启动未能更改：" + change.message, view);
    return read_autostart(program);
}
