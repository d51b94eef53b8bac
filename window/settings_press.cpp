#include "window/settings_press.h"

#include <ctime>

#include "config/config.h"
#include "config/config_save.h"
#include "runlog/runlog.h"

bool log_missing_config(LogView* text_widget) {
    const auto line = missing_config_message();
    if (!line) return false;
    log_info(*line, text_widget);
    return true;
}

SettingsForm open_settings_form() {
    return read_settings_form(read_config_as_written(), config_file_path().parent_path(), std::time(nullptr));
}

SettingsSaveResult press_save_settings(const SettingsForm& before, const SettingsForm& after, LogView* text_widget) {
    SettingsSaveResult saved = save_settings_form(config_file_path(), before, after);
    if (!saved.line.empty()) log_info(saved.line, text_widget);
    return saved;
}
