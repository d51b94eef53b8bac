#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/user_file_os.h"

namespace user_file_os {

namespace {

// Links deeper than this are taken for a loop, as the kernel does with its own limit.
constexpr int MOST_LINKS = 40;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `name` still leads to the file open at `fd` (nobody replaced or removed it while
// this caller waited for its lock).
bool still_named(int fd, const std::filesystem::path& name) {
    struct stat open_one {}, named {};
    return ::fstat(fd, &open_one) == 0 && ::lstat(name.c_str(), &named) == 0 && same_file(open_one, named);
}

int lock_waiting(int fd) {
    int result;
    do result = ::flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result;
}

std::string lock_failure(const std::filesystem::path& file, int error) {
    return "无法锁定 " + path_to_utf8(file) + "：" + errno_text(error);
}

std::string failure(int error) { return errno_text(error); }

std::filesystem::path lock_file_of(const std::filesystem::path& real) {
    std::filesystem::path lock = real;
    lock += ".lock";
    return lock;
}

}  // namespace

std::variant<std::filesystem::path, std::string> real_file(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    for (int i = 0; i < MOST_LINKS; ++i) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT) return at;  // no file yet: it is made at this name
            return path_to_utf8(at) + "：" + errno_text(errno);
        }
        if (!S_ISLNK(st.st_mode)) return at;
        std::error_code ec;
        const std::filesystem::path target = std::filesystem::read_symlink(at, ec);
        if (ec) return path_to_utf8(at) + "：" + error_text(ec);
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return path_to_utf8(path) + "：" + errno_text(ELOOP);
}

// A file that exists is itself what is locked: the lock dies with its holder, and nothing is
// made beside it. Its replacement is a new file, so a waiter that gets the lock of the old one
// tries again on the new one. While the file does not exist yet, a lock file beside it stands
// in; its holder removes it before letting go, so a waiter checks that its lock file is still
// the one at the name, and that the real file is still missing.
std::variant<Hold, std::string> hold(const std::filesystem::path& real) {
    const std::filesystem::path lock_name = lock_file_of(real);
    for (;;) {
        const int fd = ::open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            if (lock_waiting(fd) != 0) {
                const int error = errno;
                ::close(fd);
                return lock_failure(real, error);
            }
            if (still_named(fd, real)) return Hold(fd, {});
            ::close(fd);
            continue;
        }
        if (errno != ENOENT) return lock_failure(real, errno);
        const int lock_fd = ::open(lock_name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (lock_fd < 0) return lock_failure(lock_name, errno);
        if (lock_waiting(lock_fd) != 0) {
            const int error = errno;
            ::close(lock_fd);
            return lock_failure(lock_name, error);
        }
        if (!still_named(lock_fd, lock_name)) {
            ::close(lock_fd);
            continue;
        }
        Hold held(lock_fd, lock_name);
        struct stat st {};
        if (::lstat(real.c_str(), &st) != 0 && errno == ENOENT) return held;
        // Made meanwhile (by hand, say): the file itself is locked from now on.
    }
}

Hold::~Hold() {
    if (handle_ < 0) return;
    if (!lock_file_.empty()) ::unlink(lock_file_.c_str());
    ::close(static_cast<int>(handle_));
}

std::variant<Temporary, std::string> make_temporary(const std::filesystem::path& real, NewFileMode mode) {
    struct stat existing {};
    const bool exists = ::stat(real.c_str(), &existing) == 0;
    // Made for the user alone, then given the real file's mode; a new file's is left to the umask.
    const mode_t made_with = exists || mode == NewFileMode::Private ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path name = temporary_name(real);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made_with);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failure(errno);
        }
        auto fail = [&](int error) {
            ::close(fd);
            ::unlink(name.c_str());
            return failure(error);
        };
        if (exists) {
            // A file for the user alone (it holds a login) loses what the group and others had.
            const mode_t keep = mode == NewFileMode::Private ? 0700 : 07777;
            if (::fchmod(fd, existing.st_mode & keep) != 0) return fail(errno);
            // The group too, where the folder's owner may give it (a shared folder); else the
            // user's own group, as for any file the user makes.
            (void)!::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
        }
        std::FILE* file = ::fdopen(fd, "wb");
        if (!file) return fail(errno);
        return Temporary{FilePtr(file), std::move(name)};
    }
    return failure(EEXIST);
}

std::optional<std::string> replace(const std::filesystem::path& temporary, const std::filesystem::path& real) {
    if (::rename(temporary.c_str(), real.c_str()) != 0) return failure(errno);
    // The new name itself reaches the disk too; a folder that cannot be flushed loses nothing
    // that a power cut would not.
    const std::filesystem::path folder = real.has_parent_path() ? real.parent_path() : std::filesystem::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

}  // namespace user_file_os
