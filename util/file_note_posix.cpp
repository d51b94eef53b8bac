/*
 * Keeps each note as an extended attribute of the file, under a prefix that sets it apart from
 * other programs' attributes. Reading, writing and removing build the same attribute name, and
 * each uses the call or flag that acts on a link itself rather than its target.
 */
#include "util/file_note.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <vector>

namespace {

std::string attribute(std::string_view name) { return "user.kuaishou-dl." + std::string(name); }

// Notes are a few hundred bytes at most; anything longer is not ours.
constexpr size_t MAX_NOTE = 4096;

}  // namespace

std::optional<std::string> read_file_note(const std::filesystem::path& path, std::string_view name) {
    std::vector<char> buffer(MAX_NOTE);
#ifdef __APPLE__
    const ssize_t n = getxattr(path.c_str(), attribute(name).c_str(), buffer.data(), buffer.size(), 0, XATTR_NOFOLLOW);
#else
    const ssize_t n = lgetxattr(path.c_str(), attribute(name).c_str(), buffer.data(), buffer.size());
#endif
    // Also the way out for a value longer than the buffer: the call fails instead of cutting it.
    // An empty note gives n = 0 and so an empty string, not nullopt.
    if (n < 0) return std::nullopt;
    return std::string(buffer.data(), static_cast<size_t>(n));
}

void write_file_note(const std::filesystem::path& path, std::string_view name, std::string_view value) {
    if (value.size() > MAX_NOTE) return;
#ifdef __APPLE__
    setxattr(path.c_str(), attribute(name).c_str(), value.data(), value.size(), 0, XATTR_NOFOLLOW);
#else
    lsetxattr(path.c_str(), attribute(name).c_str(), value.data(), value.size(), 0);
#endif
}

void remove_file_note(const std::filesystem::path& path, std::string_view name) {
#ifdef __APPLE__
    removexattr(path.c_str(), attribute(name).c_str(), XATTR_NOFOLLOW);
#else
    lremovexattr(path.c_str(), attribute(name).c_str());
#endif
}
