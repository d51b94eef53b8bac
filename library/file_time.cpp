/*
 * Reads and sets last-write times, converting between the file clock, whose epoch is left to the
 * implementation, and whole seconds of the system clock. Both functions turn a link away first,
 * because last_write_time would follow it.
 */
#include "library/file_time.h"

#include <chrono>
#include <system_error>

#include "util/files.h"

namespace {

bool is_link(const std::filesystem::path& path) {
    std::error_code ec;
    // On a missing file this gives false, and last_write_time then reports the error.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
}

}  // namespace

std::optional<std::int64_t> file_time_seconds(const std::filesystem::path& path) {
    if (is_link(path)) return std::nullopt;
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    const auto system = std::chrono::file_clock::to_sys(time);
    // floor, not a cast: half a second before 1970 becomes -1, not 0.
    return std::chrono::floor<std::chrono::seconds>(system.time_since_epoch()).count();
}

std::optional<std::string> set_file_time(const std::filesystem::path& path, std::int64_t seconds) {
    if (is_link(path)) return std::string("文件名处是符号链接，为安全起见不修改");
    const std::chrono::sys_time<std::chrono::seconds> system{std::chrono::seconds(seconds)};
    std::error_code ec;
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(system), ec);
    if (ec) return error_text(ec);
    return std::nullopt;
}
