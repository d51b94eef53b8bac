#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "system/user_file_os.h"
#include "util/wide_text_win32.h"

namespace user_file_os {

namespace {

std::string failure(DWORD error) { return system_message(error); }

bool is_link(const std::filesystem::path& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// "\\?\C:\x" as "C:\x" and "\\?\UNC\host\x" as "\\host\x": the names people know.
std::wstring without_long_prefix(std::wstring name) {
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + name.substr(8);
    if (name.rfind(L"\\\\?\\", 0) == 0) return name.substr(4);
    return name;
}

bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return GetFileInformationByHandle(a, &ia) && GetFileInformationByHandle(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
           ia.nFileIndexLow == ib.nFileIndexLow;
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Sharing problems that pass: a reader (a virus scanner, an editor) holding the file a moment,
// a lock file whose last holder is just letting go.
bool passing(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

constexpr auto PASSING_WAIT = std::chrono::milliseconds(20);
constexpr int PASSING_TRIES = 250;  // five seconds

}  // namespace

std::variant<std::filesystem::path, std::string> real_file(const std::filesystem::path& path) {
    if (!is_link(path)) return path;
    // Opened through the links, then named as the system names what it opened.
    HANDLE h = CreateFileW(path.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path_to_utf8(path) + "：" + failure(GetLastError());
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    if (length >= name.size()) {
        name.resize(length + 1);
        length = GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    }
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (length == 0 || length >= name.size()) return path_to_utf8(path) + "：" + failure(error);
    name.resize(length);
    return std::filesystem::path(without_long_prefix(std::move(name)));
}

// The real file cannot be both held open and replaced on every Windows file system, so a lock
// file beside it stands in, always. Every opener asks the system to delete it once the last
// handle closes, so nothing stays behind; an opener that gets the lock of one being deleted
// (no longer at its name) lets go and tries again on a fresh one.
std::variant<Hold, std::string> hold(const std::filesystem::path& real) {
    std::filesystem::path lock_name = real;
    lock_name += L".lock";
    for (int tries = 0;; ++tries) {
        HANDLE h = CreateFileW(lock_name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (passing(error) && tries < PASSING_TRIES) {
                std::this_thread::sleep_for(PASSING_WAIT);
                continue;
            }
            return "无法锁定 " + path_to_utf8(lock_name) + "：" + failure(error);
        }
        OVERLAPPED at{};
        if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
            const DWORD error = GetLastError();
            CloseHandle(h);
            return "无法锁定 " + path_to_utf8(lock_name) + "：" + failure(error);
        }
        HANDLE named = CreateFileW(lock_name.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr);
        const bool current = named != INVALID_HANDLE_VALUE && same_file(h, named);
        if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
        if (current) return Hold(reinterpret_cast<std::intptr_t>(h), lock_name);
        CloseHandle(h);
        std::this_thread::sleep_for(PASSING_WAIT);
    }
}

Hold::~Hold() {
    if (handle_ < 0) return;
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED at{};
    UnlockFileEx(h, 0, 1, 0, &at);
    CloseHandle(h);
}

std::variant<Temporary, std::string> make_temporary(const std::filesystem::path& real, NewFileMode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path name = temporary_name(real);
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            return failure(error);
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            CloseHandle(h);
            DeleteFileW(name.c_str());
            return failure(ERROR_INVALID_HANDLE);
        }
        std::FILE* file = _fdopen(fd, "wb");
        if (!file) {
            _close(fd);
            DeleteFileW(name.c_str());
            return failure(ERROR_INVALID_HANDLE);
        }
        return Temporary{FilePtr(file), std::move(name)};
    }
    return failure(ERROR_FILE_EXISTS);
}

std::optional<std::string> replace(const std::filesystem::path& temporary, const std::filesystem::path& real) {
    for (int tries = 0;; ++tries) {
        if (MoveFileExW(temporary.c_str(), real.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return std::nullopt;
        const DWORD error = GetLastError();
        if (!passing(error) || tries >= PASSING_TRIES) return failure(error);
        std::this_thread::sleep_for(PASSING_WAIT);
    }
}

}  // namespace user_file_os
