#pragma once

#include <filesystem>
#include <optional>

// The user's home folder: HOME when it is set (an empty HOME names no folder, so it counts
// as unset), else the account database's entry for this user. Nothing when neither names one.
std::optional<std::filesystem::path> home_dir();
