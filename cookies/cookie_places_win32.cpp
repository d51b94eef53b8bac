#include "cookies/cookie_places.h"

#include "cookies/firefox_profiles.h"
#include "system/app_data.h"

std::vector<std::filesystem::path> firefox_roots_here() {
    return firefox_roots_windows(roaming_app_data_dir(), local_app_data_dir());
}

// Access on Windows is decided by access control lists, which permission bits do not show.
bool readable_by_others(const std::filesystem::path&) { return false; }
