// The per-user folder and the writability probe on systems other than Windows.

#include "system/data_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "util/files.h"
#include "util/home_dir.h"

std::optional<std::filesystem::path> user_data_dir() {
#ifndef __APPLE__
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base directory rules ask.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        const std::filesystem::path base = path_from_utf8(xdg);
        if (base.is_absolute()) return base / "kuaishou-dl";
    }
#endif
    const auto home = home_dir();
    if (!home || !home->is_absolute()) return std::nullopt;
#ifdef __APPLE__
    return *home / "Library" / "Application Support" / "kuaishou-dl";
#else
    return *home / ".config" / "kuaishou-dl";
#endif
}

bool dir_is_writable(const std::filesystem::path& dir) {
#ifdef O_TMPFILE
    // An unnamed file never shows in the folder, not even if the process ends right here.
    if (const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600); fd >= 0) {
        ::close(fd);
        return true;
    }
    // Only a file system (or kernel) without unnamed files leads on to the named probe; any
    // other error is the folder's answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path probe =
            dir / (".kuaishou-dl-probe-" + std::to_string(::getpid()) + "-" + std::to_string(attempt));
        if (const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}
