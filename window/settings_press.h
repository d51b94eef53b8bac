#pragma once

#include "window/settings_form.h"

class LogView;

// The presses around the 设置 dialog, the same in every front end.

// 开始下载, 同步全部 or 设置 pressed while there is no config.yaml: the line a crawl gives for
// that goes to the log (and, like every line, to standard output and the log file), and the
// window opens 设置 instead of going on. False, and nothing logged, when the file is there.
[[nodiscard]] bool log_missing_config(LogView* text_widget);

// The form the dialog opens with: config.yaml as it is now (the example's values without one).
[[nodiscard]] SettingsForm open_settings_form();

// 保存 (and 检查登录, which saves first): writes what changed and logs the outcome's line, when
// there is one. The result is the dialog's to show.
[[nodiscard]] SettingsSaveResult press_save_settings(const SettingsForm& before, const SettingsForm& after,
                                                     LogView* text_widget);
