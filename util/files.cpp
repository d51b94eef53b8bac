/*
 * Wraps the C and C++ file calls so that paths and messages are UTF-8 on both platforms. The
 * Windows branches go through the wide-character functions, the others pass the bytes straight on.
 */
#include "util/files.h"

#include "util/small_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "util/wide_text_win32.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

std::filesystem::path path_from_utf8(std::string_view utf8) {
    // The char8_t string tells std::filesystem that the bytes are UTF-8; plain char would be read
    // in the ANSI code page on Windows.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

FilePtr open_file(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    const std::string_view m(mode);
    if (m.find('x') != std::string_view::npos) {
        // msvcrt.dll, the C library of MinGW builds, ignores fopen's "x" and would truncate
        // a file that exists: the exclusive create is made by hand.
        const bool binary = m.find('b') != std::string_view::npos;
        // _O_EXCL makes the open fail when the file exists, so checking and creating are one step.
        const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | (binary ? _O_BINARY : _O_TEXT),
                              _S_IREAD | _S_IWRITE);
        if (fd < 0) return nullptr;
        std::FILE* f = _wfdopen(fd, binary ? L"wb" : L"w");
        // Once _wfdopen succeeds, fclose closes the descriptor too; only after a failure must it
        // be closed here.
        if (!f) _close(fd);
        return FilePtr(f);
    }
    std::wstring wmode(mode, mode + std::strlen(mode));
    return FilePtr(_wfopen(path.c_str(), wmode.c_str()));
#else
    return FilePtr(std::fopen(path.c_str(), mode));
#endif
}

bool flush_to_disk(std::FILE* file) {
    // Comes first because the system call below sees only what has left the C library's own
    // buffer.
    if (std::fflush(file) != 0) return false;
#ifdef _WIN32
    const intptr_t handle = _get_osfhandle(_fileno(file));
    if (handle == -1 || !FlushFileBuffers(reinterpret_cast<HANDLE>(handle))) {
        // FlushFileBuffers reports through GetLastError, not errno, so errno is set by hand for
        // callers that print it.
        errno = EIO;
        return false;
    }
    return true;
#else
    return ::fsync(fileno(file)) == 0;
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
    // The category decides how the number is read: system codes are Win32 errors, generic ones are
    // errno values.
    if (error.category() == std::system_category()) return system_message(static_cast<unsigned long>(error.value()));
    if (error.category() == std::generic_category()) return errno_text(error.value());
#endif
    return error.message();
}

FileBytes read_whole_file(const std::filesystem::path& path) { return read_file_up_to(path, std::string().max_size()); }
