#pragma once

#include <filesystem>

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

    // Another transfer holds the file, or it could not be claimed: pass it over, never wait.
    bool busy() const { return lock_.outcome() == FileLock::Outcome::Busy; }
    // Nothing stood at the name when the claim was taken.
    bool missing() const { return lock_.outcome() == FileLock::Outcome::Missing; }

    // The claimed file opened for writing at its end (see FileLock::open_for_writing): the only
    // way the download opens it, so that every byte goes to the file this claim holds.
    [[nodiscard]] FileLock::Opened open_for_writing(bool from_empty) { return lock_.open_for_writing(from_empty); }

private:
    FileLock lock_;
};
