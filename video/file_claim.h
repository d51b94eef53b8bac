#pragma once

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "system/file_lock.h"

// At most one transfer writes a given video file: across the workers of one crawl, the
// crawls of one window and separate runs of the program alike, whatever their environment.
// A claim is taken before the existing-file check and held until the download has ended, so
// that nobody acts on a size that is about to change. It is a lock on the video file itself:
// nothing is made beside it, in the save folder or elsewhere. A video that has no file yet is
// claimed by creating its file, when its first bytes are due.
class FileClaim {
public:
    explicit FileClaim(const std::filesystem::path& video_path) : lock_(FileLock::try_lock(video_path)) {}

    // Another transfer holds the file: pass it over, never wait.
    bool busy() const { return lock_.outcome() == FileLock::Outcome::Busy; }
    // Nothing stood at the name when the claim was taken.
    bool missing() const { return lock_.outcome() == FileLock::Outcome::Missing; }
    // Why else the file could not be claimed: a link at the name, a file system without
    // locks, or a failure to open it (see FileLock::Outcome).
    FileLock::Outcome outcome() const { return lock_.outcome(); }
    int error() const { return lock_.error(); }

    // The claimed file opened for writing at its end (see FileLock::open_for_writing): the only
    // way the download opens it, so that every byte goes to the file this claim holds.
    [[nodiscard]] FileLock::Opened open_for_writing(bool from_empty) { return lock_.open_for_writing(from_empty); }

private:
    FileLock lock_;
};

// Hands the claimed file's bytes to the disk itself (fsync, FlushFileBuffers), for a file found
// whole that a caller is about to record as whole: a power loss must not leave a recorded file
// of zeros. The failure's text when it could not.
[[nodiscard]] inline std::optional<std::string> flush_claimed_file(FileClaim& claim) {
    auto opened = claim.open_for_writing(false);
    using Result = FileLock::Opened::Result;
    if (opened.result == Result::Replaced) return "文件在检查期间被移走或替换，未记录";
    if (opened.result != Result::Opened) return "写入磁盘失败：" + errno_text(opened.error ? opened.error : EIO);
    if (!flush_to_disk(opened.file.get())) return "写入磁盘失败：" + errno_text(errno);
    return std::nullopt;
}
