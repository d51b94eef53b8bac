/*
 * Finds the running executable through GetModuleFileNameW, with `argv0` made absolute as the
 * fallback.
 */
#include "system/program_dir.h"

#include <windows.h>

#include <string>

std::filesystem::path locate_program(const char* argv0) {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) break;
        if (n < buf.size()) {
            buf.resize(n);
            return std::filesystem::path(buf);
        }
        // A path that does not fit is cut and `n` equals the buffer size, so the buffer doubles
        // (260, 520, 1040) and the call is repeated.
        buf.resize(buf.size() * 2);
    }
    std::error_code ec;
    return std::filesystem::absolute(argv0 ? argv0 : "", ec);
}

std::filesystem::path locate_program_dir(const char* argv0) { return locate_program(argv0).parent_path(); }
