#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The configuration is kept as the generic tree it was written as; readers take members by
// name. ordered_json keeps `headers` in the order of the file.
using Config = nlohmann::ordered_json;

struct LoadResult {
    bool ok = false;
    std::string message;
    // The configuration this load produced (null on failure). A crawl takes its save folder
    // from here, whatever other crawls load after it.
    std::shared_ptr<const Config> config;
};

// Reads config.yaml from DATA_DIR (the program directory, or the per-user folder that stands
// in for it), fills the user id into headers/Referer, headers/profile_referer and
// save_dir_prefix (giving save_dir), and on success makes the result the configuration in
// force.
[[nodiscard]] LoadResult load_config(std::string_view user_id);

// While config.yaml does not exist: the failure line load_config gives for it, so that a
// window can say it and offer to write the file instead of starting a crawl. nullopt once the
// file is there (whether or not it loads).
[[nodiscard]] std::optional<std::string> missing_config_message();

// CONFIG, the configuration in force: null until the first successful load. It is replaced
// whole; a reader keeps the copy it took valid for as long as it holds it.
std::shared_ptr<const Config> config_in_force();

// config.yaml as written, without filling any template and without touching the
// configuration in force: for settings that are read before any crawl (a window's initial
// choices). nullopt when the file is missing, unreadable, not YAML or not a mapping.
[[nodiscard]] std::optional<Config> read_config_as_written();
