#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_edit.h"

// config.yaml written from settings: the changes made in place (config_edit.h) and the file
// replaced the way every file of the user is (system/user_file.h), readable by the user alone
// when it is new. With no config.yaml yet, the file is written from the example text carried
// inside the program, with the changes filled in.
struct ConfigSaveResult {
    bool ok = false;
    bool created = false;  // there was no file before
    // On success "已保存配置：{path}" (for the log, as an [INFO] line); otherwise why nothing
    // was written: the refusal (naming the key) or the file system's error.
    std::string message;
    std::string refused_key;  // the key that could not be changed automatically, if that was why
};

[[nodiscard]] ConfigSaveResult save_config_changes(const std::filesystem::path& config_path,
                                                   const std::vector<ConfigChange>& changes);

// Where config.yaml is read from: DATA_DIR/config.yaml.
[[nodiscard]] std::filesystem::path config_file_path();
