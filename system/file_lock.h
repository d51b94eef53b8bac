#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// An exclusive lock held through a lock file, by the operating system (flock on POSIX,
// LockFileEx on Windows): it excludes other processes and other threads of this one alike,
// and ends with its holder, also when the process is killed, so nothing left behind can
// block a later run. The lock file is removed again when the lock is let go.
class FileLock {
public:
    enum class Outcome {
        Locked,       // this object holds the lock
        Busy,         // somebody else holds it
        Unavailable,  // the lock file cannot be made (no folder for it, no rights)
    };

    // Tries once and never waits.
    static FileLock try_lock(const std::filesystem::path& lock_file);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    Outcome outcome() const { return outcome_; }

private:
    FileLock(Outcome outcome, std::intptr_t handle, std::filesystem::path file)
        : outcome_(outcome), handle_(handle), file_(std::move(file)) {}

    Outcome outcome_;
    std::intptr_t handle_;  // a descriptor or a HANDLE while locked, else -1
    std::filesystem::path file_;
};

// A folder of this user's for lock files: the runtime folder where the system has one
// ($XDG_RUNTIME_DIR/kuaishou-dl), else the cache folder ($XDG_CACHE_HOME or ~/.cache, on
// macOS ~/Library/Caches, on Windows %LOCALAPPDATA%, then kuaishou-dl/locks). Created when
// missing, readable by its owner only. Nothing when there is none to be had.
std::optional<std::filesystem::path> lock_dir();
