#pragma once

#include <filesystem>
#include <optional>
#include <string>

// When the save folder `save_path` was last synced cleanly, as its archive records it: the
// local time ("YYYY-MM-DD HH:MM:SS") at which the latest run that ended cleanly ended.
// Nothing when the folder has no archive, no clean run, or the archive cannot be read. Only
// reads: a folder without an archive is left without one.
std::optional<std::string> last_clean_sync(const std::filesystem::path& save_path);
