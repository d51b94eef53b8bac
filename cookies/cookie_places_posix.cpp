#include "cookies/cookie_places.h"

#include <cstdlib>
#include <system_error>

#include "cookies/firefox_profiles.h"
#include "util/files.h"
#include "util/home_dir.h"

std::vector<std::filesystem::path> firefox_roots_here() {
    std::optional<std::filesystem::path> xdg;
    if (const char* value = std::getenv("XDG_CONFIG_HOME"); value && *value) xdg = path_from_utf8(value);
    return firefox_roots_posix(home_dir(), xdg);
}

bool readable_by_others(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::perms perms = fs::status(file, ec).permissions();
    return !ec && (perms & (fs::perms::group_read | fs::perms::others_read)) != fs::perms::none;
}
