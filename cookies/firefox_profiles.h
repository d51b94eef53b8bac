#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Finding a Firefox profile: the folders where Firefox keeps its profiles.ini, the profiles
// that file lists, and which of them is meant.

struct FirefoxProfile {
    std::string name;            // Name= in profiles.ini
    std::filesystem::path dir;   // the profile's folder
    bool marked_default = false;     // Default=1 in its [Profile…] section
    bool install_default = false;    // named by Default= of an [Install…] section
};

// The folders that may hold profiles.ini on Linux and other POSIX systems: the XDG place
// ($XDG_CONFIG_HOME, else ~/.config), the classic ~/.mozilla/firefox, and those of the
// Flatpak and Snap packages.
[[nodiscard]] std::vector<std::filesystem::path> firefox_roots_posix(const std::optional<std::filesystem::path>& home,
                                                                     const std::optional<std::filesystem::path>& xdg_config_home);

// The same on Windows: %APPDATA%\Mozilla\Firefox, and the Microsoft Store build's folder under
// %LOCALAPPDATA%\Packages.
[[nodiscard]] std::vector<std::filesystem::path> firefox_roots_windows(const std::optional<std::filesystem::path>& app_data,
                                                                       const std::optional<std::filesystem::path>& local_app_data);

// The profiles that `ini` (the text of root/profiles.ini) lists, in its order; relative paths
// are taken from `root`.
[[nodiscard]] std::vector<FirefoxProfile> parse_profiles_ini(std::string_view ini, const std::filesystem::path& root);

// The profile folder meant by `wanted`: a profile of that name (or folder name) in any of
// `roots`, else a folder of that path. Empty `wanted` means the default: an [Install…] section's
// Default=, else the profile marked Default=1, else the one whose cookies.sqlite changed last
// (among several candidates from different roots, the one whose cookies changed last).
// The error text names what was looked for and where.
[[nodiscard]] std::variant<std::filesystem::path, std::string> choose_firefox_profile(
    const std::vector<std::filesystem::path>& roots, std::string_view wanted);
