#include "window/auto_sync_setting.h"

// The one place where the window's 自动同步 choice reaches config.yaml.
std::optional<std::string> save_auto_sync_hours(int hours) {
    (void)hours;
    return std::string("[WARN] 自动同步的设置仅在本次运行中有效：尚不能写入 config.yaml（可手动加入 auto_sync_hours）");
}
