/*
 * Reads a file piece by piece up to a limit, giving either all its bytes or none.
 */
#include "util/small_file.h"

#include <cerrno>

FileBytes read_file_up_to(const std::filesystem::path& path, std::size_t most) {
    errno = 0;
    FilePtr in = open_file(path, "rb");
    if (!in) return {std::nullopt, false, errno};
    std::string bytes;
    char buffer[64 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        // Subtracting cannot wrap, as bytes never exceeds most, whereas a sum could overflow. With
        // most 10 and 8 bytes held, a piece of 3 is refused.
        if (n > most - bytes.size()) return {std::nullopt, true, EFBIG};
        bytes.append(buffer, n);
    }
    if (std::ferror(in.get())) return {std::nullopt, true, errno};
    return {std::move(bytes), true, 0};
}

FileBytes read_small_file(const std::filesystem::path& path) { return read_file_up_to(path, MAX_SMALL_FILE); }

std::string small_file_failure(const FileBytes& file) {
    if (file.opened && file.error == EFBIG)
        return "文件过大，超过 " + std::to_string(MAX_SMALL_FILE / (1024 * 1024)) + " MiB";
    return errno_text(file.error);
}
