#include "system/file_lock.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

namespace {

// The one byte that stands for the whole file: far past the end of any real file, so that a
// lock on it blocks no reader and no write of the holder. LockFileEx takes a byte that does
// not exist (yet) as readily as one that does.
constexpr DWORD LOCK_OFFSET_HIGH = 0x40000000;  // 2^62

OVERLAPPED lock_position() {
    OVERLAPPED at{};
    at.Offset = 0;
    at.OffsetHigh = LOCK_OFFSET_HIGH;
    return at;
}

bool is_reparse_point(HANDLE h) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info) &&
           (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

// Only for the lock: reading access shares every kind of access, so that the holder's writer,
// and readers of the video, open the file as they always did. Nothing here ever deletes it.
HANDLE open_to_lock(const std::filesystem::path& file) {
    return CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

FileLock::Outcome FileLock::refusal_of(unsigned long error) {
    switch (error) {
        case ERROR_LOCK_VIOLATION:
        case ERROR_IO_PENDING: return Outcome::Busy;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
        case ERROR_CALL_NOT_IMPLEMENTED: return Outcome::Unlockable;
        default: return Outcome::Failed;
    }
}

FileLock FileLock::try_lock(const std::filesystem::path& file) {
    HANDLE h = open_to_lock(file);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileLock(Outcome::Missing, -1, file);
        if (error == ERROR_SHARING_VIOLATION) return FileLock(Outcome::Busy, -1, file);
        return FileLock(Outcome::Failed, -1, file, EACCES);
    }
    if (is_reparse_point(h)) {
        CloseHandle(h);
        return FileLock(Outcome::Link, -1, file);
    }
    OVERLAPPED at = lock_position();
    // Whatever keeps the lock from being taken (another holder, a file system that refuses
    // it) leaves the file to whoever may hold it: nobody writes a file unclaimed.
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        CloseHandle(h);
        return FileLock(refusal_of(error), -1, file, EIO);
    }
    return FileLock(Outcome::Locked, reinterpret_cast<std::intptr_t>(h), file);
}

bool is_link(const std::filesystem::path& file) {
    // The attributes of the name itself: a link (or junction) is not followed here.
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

FileLock::Opened FileLock::open_for_writing(bool from_empty) {
    using Result = Opened::Result;
    if (outcome_ != Outcome::Locked && outcome_ != Outcome::Missing) return Opened::failed(Result::Busy);
    // The writer shares reading and deleting as the download always did; the lock's own
    // handle only reads, so it stands in nobody's way.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h;
    if (outcome_ == Outcome::Missing) {
        h = CreateFileW(file_.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW, flags, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Opened::failed(Result::Busy)
                                                                               : Opened::failed(Result::Failed, EACCES);
        }
        // Between the create and the lock another contender may open the new file and lock it
        // first: then it is that one's, and this one writes nothing.
        FileLock made = try_lock(file_);
        if (made.outcome_ == Outcome::Unlockable) {
            // Nobody could ever claim the new file: it goes, empty as it was made.
            CloseHandle(h);
            DeleteFileW(file_.c_str());
            return Opened::failed(Result::Unlockable);
        }
        if (made.outcome_ != Outcome::Locked || !same_file(h, reinterpret_cast<HANDLE>(made.handle_))) {
            CloseHandle(h);
            return Opened::failed(Result::Busy);
        }
        outcome_ = Outcome::Locked;
        handle_ = made.handle_;
        made.handle_ = -1;
    } else {
        // OPEN_EXISTING and no truncation at the open: a name that no longer leads to the
        // locked file is neither made again nor emptied.
        h = CreateFileW(file_.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, flags, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Opened::failed(Result::Replaced)
                                                                                  : Opened::failed(Result::Failed, EACCES);
        }
        if (is_reparse_point(h) || !same_file(h, reinterpret_cast<HANDLE>(handle_))) {
            CloseHandle(h);
            return Opened::failed(Result::Replaced);
        }
        if (from_empty) {
            LARGE_INTEGER zero{};
            if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) {
                CloseHandle(h);
                return Opened::failed(Result::Failed, EIO);
            }
        }
    }
    LARGE_INTEGER size{};
    LARGE_INTEGER zero{};
    if (!GetFileSizeEx(h, &size) || !SetFilePointerEx(h, zero, nullptr, FILE_END)) {
        CloseHandle(h);
        return Opened::failed(Result::Failed, EIO);
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_APPEND | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return Opened::failed(Result::Failed, EIO);
    }
    std::FILE* f = _fdopen(fd, "ab");
    if (!f) {
        _close(fd);
        return Opened::failed(Result::Failed, EIO);
    }
    Opened out;
    out.result = Result::Opened;
    out.file.reset(f);
    out.size = static_cast<std::uint64_t>(size.QuadPart);
    return out;
}

FileLock::~FileLock() {
    if (handle_ < 0) return;
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED at = lock_position();
    UnlockFileEx(h, 0, 1, 0, &at);
    CloseHandle(h);
}
