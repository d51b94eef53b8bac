/*
 * Edits a file by building its whole new content and swapping it in. edit_user_file resolves
 * links, takes the lock, reads the current bytes, asks the editor for new ones and passes them to
 * write_and_replace, which fills a temporary file and puts it at the real name. A failing step
 * ends the edit and comes back as text.
 */
#include "system/user_file.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include "system/user_file_os.h"

namespace user_file_os {

std::filesystem::path temporary_name(const std::filesystem::path& real) {
    // One generator per thread, because drawing from a shared one would need a lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    // Sixteen hex digits for 64 bits, plus the terminating null.
    char part[17];
    std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(random()));
    std::filesystem::path name = real;
    name += std::string(".") + part + ".tmp";
    return name;
}

}  // namespace user_file_os

namespace {

// The file's bytes as they stand; nullopt in `bytes` when there is no file yet.
struct Current {
    std::optional<std::string> bytes;
    std::optional<std::string> error;
};

Current read_current(const std::filesystem::path& real) {
    std::error_code ec;
    const auto status = std::filesystem::status(real, ec);
    // status() may set `ec` for a missing file too, so this test comes first; both fields stay
    // empty and the editor gets nullopt.
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (ec) return {std::nullopt, error_text(ec)};
    if (status.type() != std::filesystem::file_type::regular) return {std::nullopt, "不是普通文件"};
    const FileBytes file = read_whole_file(real);
    if (!file.bytes) return {std::nullopt, errno_text(file.error)};
    return {file.bytes, std::nullopt};
}

std::optional<std::string> write_and_replace(const std::filesystem::path& real, const std::string& bytes,
                                             NewFileMode mode) {
    auto made = user_file_os::make_temporary(real, mode);
    if (auto* error = std::get_if<std::string>(&made)) return *error;
    auto& temporary = std::get<user_file_os::Temporary>(made);
    std::optional<std::string> error;
    // The new bytes take the old ones' place only once all of them are on the disk.
    if (std::fwrite(bytes.data(), 1, bytes.size(), temporary.file.get()) != bytes.size() ||
        !flush_to_disk(temporary.file.get()))
        error = errno_text(errno);
    // Closing can still report a failed write, so it is checked before the replacement. release()
    // gives up ownership, so the file is not closed a second time; an earlier error is kept.
    if (std::fclose(temporary.file.release()) != 0 && !error) error = errno_text(errno);
    if (!error) error = user_file_os::replace(temporary.name, real);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary.name, ignored);
    }
    return error;
}

}  // namespace

std::optional<std::string> edit_user_file(const std::filesystem::path& path, const UserFileEditor& editor,
                                          NewFileMode mode) {
    auto resolved = user_file_os::real_file(path);
    if (auto* error = std::get_if<std::string>(&resolved)) return *error;
    const std::filesystem::path& real = std::get<std::filesystem::path>(resolved);
    // `held` lives until this function returns, so the lock also covers the replacement. Reading
    // before taking it could lose the previous holder's edit.
    auto held = user_file_os::hold(real);
    if (auto* error = std::get_if<std::string>(&held)) return *error;
    const Current current = read_current(real);
    if (current.error) return current.error;
    const std::optional<std::string> edited = editor(current.bytes);
    if (!edited) return std::nullopt;
    return write_and_replace(real, *edited, mode);
}
