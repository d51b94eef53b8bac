/*
 * Moving a lock leaves the source with no handle to release.
 */
#include "system/file_lock.h"

FileLock::FileLock(FileLock&& other) noexcept
    : outcome_(other.outcome_), handle_(other.handle_), file_(std::move(other.file_)), error_(other.error_) {
    other.handle_ = -1;
}
