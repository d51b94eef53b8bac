#pragma once

#include <cstdint>
#include <filesystem>

#include "util/files.h"

// An exclusive lock on a file itself, held by the operating system: flock on POSIX, and on
// Windows LockFileEx on one byte far past any real data, so that readers and the holder's
// own writes are never blocked. It excludes other processes and other threads of this one
// alike, whatever their environment, nothing is made beside the file, and it ends with its
// holder, also when the process is killed, so nothing left behind can block a later run.
class FileLock {
public:
    enum class Outcome {
        Locked,      // this object holds the file
        Busy,        // somebody else holds it
        Missing,     // nothing stands at the name yet: open_for_writing creates the file, then locks it
        Link,        // a link (a symbolic link, a junction) stands at the name: never followed
        Unlockable,  // the file system refuses locks (some network mounts): nobody can hold it
        Failed,      // it could not be opened to be locked; `error()` is the errno
    };

    // Tries once and never waits. A link at the name itself is never followed (Link).
    static FileLock try_lock(const std::filesystem::path& file);

    // What a refused lock means, from the system's error code (errno on POSIX, GetLastError
    // on Windows): another holder (Busy), a file system without locks (Unlockable), or a
    // failure (Failed).
    static Outcome refusal_of(unsigned long error);

    // A descriptor opened for writing raw bytes at the end of the locked file.
    struct Opened {
        enum class Result {
            Opened,    // `file` is ready, `size` bytes long
            Busy,      // the name was missing and another writer made the file meanwhile
            Unlockable,  // the name was missing, and the file made for it cannot be locked
            Replaced,  // the name no longer leads to the locked file (moved, deleted, replaced)
            Failed,    // the open failed; `error` is the errno
        };
        Result result = Result::Failed;
        FilePtr file;
        std::uint64_t size = 0;
        int error = 0;

        // What an open that did not happen reports.
        static Opened failed(Result result, int error = 0) {
            Opened out;
            out.result = result;
            out.error = error;
            return out;
        }
    };

    // Opens the file this object holds for writing at its end, emptied first when
    // `from_empty`. Never through a link at the name, and only when the name still leads to
    // the file that is locked, so that every write of the holder goes to that one file. When
    // the name was missing, the file is created (never over one made meanwhile) and locked
    // before anything is written to it; the lock is this object's from then on.
    [[nodiscard]] Opened open_for_writing(bool from_empty);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    Outcome outcome() const { return outcome_; }
    int error() const { return error_; }

private:
    FileLock(Outcome outcome, std::intptr_t handle, std::filesystem::path file, int error = 0)
        : outcome_(outcome), handle_(handle), file_(std::move(file)), error_(error) {}

    Outcome outcome_;
    std::intptr_t handle_;  // a descriptor or a HANDLE while locked, else -1
    std::filesystem::path file_;
    int error_ = 0;
};

// A link stands at the name itself (a symbolic link; on Windows any reparse point, as a
// junction): looked at without following it, on every system, with the system's own call.
bool is_link(const std::filesystem::path& file);
