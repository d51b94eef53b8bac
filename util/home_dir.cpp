/*
 * Finds the home folder from HOME and, outside Windows, falls back to the account entry of the
 * real user id.
 */
#include "util/home_dir.h"

#include <cstdlib>

#include "util/files.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

std::optional<std::filesystem::path> home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home) return path_from_utf8(home);
#ifndef _WIN32
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return path_from_utf8(entry->pw_dir);
#endif
    return std::nullopt;
}
