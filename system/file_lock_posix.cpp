#include "system/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// O_NONBLOCK: a pipe at the name must not hang the open. It has no effect on a file.
int open_to_lock(const std::filesystem::path& file) {
    return ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

bool same_file(int a, int b) {
    struct stat sa {}, sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

FileLock::Outcome FileLock::refusal_of(unsigned long error) {
    switch (static_cast<int>(error)) {
        case EWOULDBLOCK: return Outcome::Busy;
        case ENOLCK:
        case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
        case ENOTSUP:
#endif
        case ENOSYS: return Outcome::Unlockable;
        default: return Outcome::Failed;
    }
}

FileLock FileLock::try_lock(const std::filesystem::path& file) {
    const int fd = open_to_lock(file);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return FileLock(Outcome::Missing, -1, file);
        // O_NOFOLLOW refuses a symbolic link at the name itself with ELOOP.
        if (error == ELOOP || is_link(file)) return FileLock(Outcome::Link, -1, file);
        return FileLock(Outcome::Failed, -1, file, error);
    }
    // Whatever keeps the lock from being taken (another holder, a file system that refuses
    // it) leaves the file to whoever may hold it: nobody writes a file unclaimed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return FileLock(refusal_of(static_cast<unsigned long>(error)), -1, file, error);
    }
    return FileLock(Outcome::Locked, fd, file);
}

bool is_link(const std::filesystem::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

FileLock::Opened FileLock::open_for_writing(bool from_empty) {
    using Result = Opened::Result;
    if (outcome_ != Outcome::Locked && outcome_ != Outcome::Missing) return Opened::failed(Result::Busy);
    int fd;
    if (outcome_ == Outcome::Missing) {
        fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return errno == EEXIST ? Opened::failed(Result::Busy) : Opened::failed(Result::Failed, errno);
        // Between the create and the lock another contender may open the new file and lock it
        // first: then it is that one's, and this one writes nothing.
        FileLock made = try_lock(file_);
        if (made.outcome_ == Outcome::Unlockable) {
            // Nobody could ever claim the new file: it goes, empty as it was made.
            ::close(fd);
            ::unlink(file_.c_str());
            return Opened::failed(Result::Unlockable);
        }
        if (made.outcome_ != Outcome::Locked || !same_file(fd, static_cast<int>(made.handle_))) {
            ::close(fd);
            return Opened::failed(Result::Busy);
        }
        outcome_ = Outcome::Locked;
        handle_ = made.handle_;
        made.handle_ = -1;
    } else {
        // Without O_CREAT and O_TRUNC: a name that no longer leads to the locked file is
        // neither made again nor emptied.
        fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT ? Opened::failed(Result::Replaced) : Opened::failed(Result::Failed, errno);
        if (!same_file(fd, static_cast<int>(handle_))) {
            ::close(fd);
            return Opened::failed(Result::Replaced);
        }
        if (from_empty && ::ftruncate(fd, 0) != 0) {
            const int error = errno;
            ::close(fd);
            return Opened::failed(Result::Failed, error);
        }
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Opened::failed(Result::Failed, error);
    }
    std::FILE* f = ::fdopen(fd, "ab");
    if (!f) {
        const int error = errno;
        ::close(fd);
        return Opened::failed(Result::Failed, error);
    }
    Opened out;
    out.result = Result::Opened;
    out.file.reset(f);
    out.size = static_cast<std::uint64_t>(st.st_size);
    return out;
}

FileLock::~FileLock() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}
