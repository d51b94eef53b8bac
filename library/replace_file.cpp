/*
 * Writes the bytes to a temporary file, flushes it, and renames it over the target. A failure
 * after the temporary file was opened ends in its removal, and the old file is replaced only by
 * the rename.
 */
#include "library/replace_file.h"

#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>

#include "util/files.h"

namespace {

// Unique among the runs and threads that write into one folder at once: a random part per
// process, a count per file.
std::string temporary_suffix() {
    static const unsigned long long process_part = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    static std::atomic<unsigned long long> count{0};
    return std::to_string(process_part % 1000000007ULL) + "-" + std::to_string(++count);
}

}  // namespace

std::optional<std::string> replace_file(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
        return std::string("文件名处是符号链接，为安全起见不写入");
    // In the target's own folder, so the rename need not cross file systems.
    const std::filesystem::path temporary =
        path.parent_path() / path_from_utf8("." + path_to_utf8(path.filename()) + "." + temporary_suffix() + ".tmp");
    std::optional<std::string> failure;
    {
        // "x" makes the open fail if the name is taken. Nothing is removed in that case, since the
        // file there would not be this call's.
        FilePtr file = open_file(temporary, "wbx");
        if (!file) return errno_text(errno);
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
            failure = errno_text(errno);
        else if (!flush_to_disk(file.get()))
            failure = errno_text(errno);
    }
    // The inner scope has ended the file handle's life before the rename.
    if (!failure) {
        std::filesystem::rename(temporary, path, ec);
        if (ec) failure = error_text(ec);
    }
    // Reuses `ec`, so the error text had to be taken before this.
    if (failure) std::filesystem::remove(temporary, ec);
    return failure;
}
