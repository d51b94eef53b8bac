#include "system/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "util/files.h"
#include "util/home_dir.h"

FileLock FileLock::try_lock(const std::filesystem::path& lock_file) {
    // Whoever lets go of the lock removes the file first, so the file locked here may be gone
    // from its name by the time the lock is granted: then it is tried again on the new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return FileLock(Outcome::Unavailable, -1, {});
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return FileLock(error == EWOULDBLOCK ? Outcome::Busy : Outcome::Unavailable, -1, {});
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(lock_file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return FileLock(Outcome::Locked, fd, lock_file);
        ::close(fd);
    }
    return FileLock(Outcome::Unavailable, -1, {});
}

FileLock::~FileLock() {
    if (handle_ < 0) return;
    ::unlink(file_.c_str());
    ::close(static_cast<int>(handle_));
}

namespace {

std::optional<std::filesystem::path> make_private(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) return std::nullopt;
    ::chmod(dir.c_str(), 0700);
    return dir;
}

std::optional<std::filesystem::path> absolute_variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    std::filesystem::path dir = path_from_utf8(value);
    if (!dir.is_absolute()) return std::nullopt;
    return dir;
}

}  // namespace

std::optional<std::filesystem::path> lock_dir() {
    if (const auto runtime = absolute_variable("XDG_RUNTIME_DIR"))
        if (auto dir = make_private(*runtime / "kuaishou-dl")) return dir;
    std::optional<std::filesystem::path> cache = absolute_variable("XDG_CACHE_HOME");
    if (!cache) {
        const auto home = home_dir();
        if (!home || !home->is_absolute()) return std::nullopt;
#ifdef __APPLE__
        cache = *home / "Library" / "Caches";
#else
        cache = *home / ".cache";
#endif
    }
    return make_private(*cache / "kuaishou-dl" / "locks");
}
