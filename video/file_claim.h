#pragma once

#include <filesystem>

#include "system/file_lock.h"

// At most one transfer writes a given video file: across the workers of one crawl, the
// crawls of one window and separate runs of the program alike. A claim is taken before the
// existing-file check and held until the download has ended, so that nobody acts on a size
// that is about to change. The lock file lives in this user's lock folder, named from the
// video's absolute path: the save folder holds nothing but the videos.
class FileClaim {
public:
    explicit FileClaim(const std::filesystem::path& video_path);

    // Another transfer holds the file: pass it over, never wait.
    bool busy() const { return lock_.outcome() == FileLock::Outcome::Busy; }

private:
    FileLock lock_;
};

// The lock file that stands for `video_path` (exposed for tests).
std::filesystem::path claim_file_for(const std::filesystem::path& lock_folder, const std::filesystem::path& video_path);
