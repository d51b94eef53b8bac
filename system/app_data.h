#pragma once

#include <filesystem>
#include <optional>

// Windows only: the user's application-data folders, %APPDATA% (roaming) and %LOCALAPPDATA%,
// from the environment when it names an absolute folder, else from the shell.
std::optional<std::filesystem::path> roaming_app_data_dir();
std::optional<std::filesystem::path> local_app_data_dir();
