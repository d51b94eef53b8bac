#include "video/file_claim.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "util/files.h"

namespace {

// FNV-1a: stable across runs, builds and platforms, unlike std::hash.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

FileLock claim(const std::filesystem::path& video_path) {
    static const std::optional<std::filesystem::path> folder = lock_dir();
    // Without a folder for lock files the run goes on unclaimed, as it always did.
    if (!folder) return FileLock::try_lock({});
    return FileLock::try_lock(claim_file_for(*folder, video_path));
}

}  // namespace

std::filesystem::path claim_file_for(const std::filesystem::path& lock_folder, const std::filesystem::path& video_path) {
    // The folder as the file system knows it, so that two spellings of one save folder (a
    // relative and an absolute one, a link to it) name the same claim.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::weakly_canonical(std::filesystem::absolute(video_path.parent_path(), ec), ec);
    if (ec) folder = std::filesystem::absolute(video_path.parent_path(), ec).lexically_normal();
    char name[40];
    std::snprintf(name, sizeof name, "claim-%016llx.lock",
                  static_cast<unsigned long long>(fnv1a(path_to_utf8(folder / video_path.filename()))));
    return lock_folder / name;
}

FileClaim::FileClaim(const std::filesystem::path& video_path) : lock_(claim(video_path)) {}
