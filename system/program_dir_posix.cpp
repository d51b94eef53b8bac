/*
 * Finds the running executable through dyld on Apple systems and /proc/self/exe elsewhere, with
 * `argv0` made absolute as the fallback.
 */
#include "system/program_dir.h"

#include <system_error>
#include <vector>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

std::filesystem::path locate_program(const char* argv0) {
    std::error_code ec;
#ifdef __APPLE__
    uint32_t size = 0;
    // With no buffer the call fails but stores the needed length in `size`, which the real buffer
    // is then made from.
    _NSGetExecutablePath(nullptr, &size);
    std::vector<char> buf(size + 1);
    if (_NSGetExecutablePath(buf.data(), &size) == 0) {
        auto exe = std::filesystem::weakly_canonical(buf.data(), ec);
        if (!ec) return exe;
    }
#else
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe;
#endif
    return std::filesystem::absolute(argv0 ? argv0 : "", ec);
}

std::filesystem::path locate_program_dir(const char* argv0) { return locate_program(argv0).parent_path(); }
