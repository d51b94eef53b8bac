#include "util/files.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "util/wide_text_win32.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

FilePtr open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    return FilePtr(_wfopen(path.c_str(), wmode.c_str()));
#else
    return FilePtr(std::fopen(path.c_str(), mode));
#endif
}

FilePtr open_for_writing_no_link(const std::filesystem::path& path, bool append) {
#ifdef _WIN32
    // Windows has no O_NOFOLLOW: a link or junction at the name is refused before the open,
    // and the handle is opened without following one made in between.
    const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = CreateFileW(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = EACCES;
        return nullptr;
    }
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &info, sizeof info) &&
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        CloseHandle(h);
        errno = ELOOP;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), append ? _O_APPEND : 0);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, append ? "ab" : "wb");
    if (!f) _close(fd);
    return FilePtr(f);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, append ? "ab" : "wb");
    if (!f) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return FilePtr(f);
#endif
}

std::string errno_text(int error_number) {
#ifdef _WIN32
    // The narrow text is in the ANSI code page (GBK on a Chinese system); the wide one is not.
    wchar_t buf[256];
    _wcserror_s(buf, 256, error_number);
    return utf16_to_utf8(buf);
#else
    return std::strerror(error_number);
#endif
}

std::string error_text(const std::error_code& error) {
#ifdef _WIN32
    if (error.category() == std::system_category()) return system_message(static_cast<unsigned long>(error.value()));
    if (error.category() == std::generic_category()) return errno_text(error.value());
#endif
    return error.message();
}

FileBytes read_whole_file(const std::filesystem::path& path) {
    errno = 0;
    FilePtr in = open_file(path, "rb");
    if (!in) return {std::nullopt, false, errno};
    std::string bytes;
    char buffer[64 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) bytes.append(buffer, n);
    if (std::ferror(in.get())) return {std::nullopt, true, errno};
    return {std::move(bytes), true, 0};
}
