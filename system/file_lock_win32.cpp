#include "system/file_lock.h"

#include <windows.h>

#include <cstdlib>

#include "util/files.h"

FileLock FileLock::try_lock(const std::filesystem::path& lock_file) {
    // FILE_FLAG_DELETE_ON_CLOSE removes the file with the last handle, also when the process
    // is killed; FILE_SHARE_DELETE lets a later holder open it meanwhile.
    HANDLE h = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FileLock(GetLastError() == ERROR_SHARING_VIOLATION ? Outcome::Busy : Outcome::Unavailable, -1, {});
    OVERLAPPED at{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        CloseHandle(h);
        return FileLock(error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Outcome::Busy : Outcome::Unavailable,
                        -1, {});
    }
    return FileLock(Outcome::Locked, reinterpret_cast<std::intptr_t>(h), lock_file);
}

FileLock::~FileLock() {
    if (handle_ < 0) return;
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED at{};
    UnlockFileEx(h, 0, 1, 0, &at);
    CloseHandle(h);
}

std::optional<std::filesystem::path> lock_dir() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (!local || !*local) return std::nullopt;
    const std::filesystem::path dir = std::filesystem::path(local) / L"kuaishou-dl" / L"locks";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) return std::nullopt;
    return dir;
}
