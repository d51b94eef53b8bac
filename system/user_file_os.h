#pragma once

// The system's part of editing a user's file (system/user_file.h), one implementation for
// POSIX and one for Windows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "system/user_file.h"
#include "util/files.h"

namespace user_file_os {

// The file a name stands for: every symbolic link on the way followed, also one that leads to
// a file not made yet. The error text when the links cannot be followed.
std::variant<std::filesystem::path, std::string> real_file(const std::filesystem::path& path);

// Held while the file is read, edited and replaced; another holder of the same file waits.
class Hold {
public:
    Hold(std::intptr_t handle, std::filesystem::path lock_file) : handle_(handle), lock_file_(std::move(lock_file)) {}
    Hold(Hold&& other) noexcept : handle_(other.handle_), lock_file_(std::move(other.lock_file_)) { other.handle_ = -1; }
    Hold& operator=(Hold&&) = delete;
    ~Hold();

private:
    std::intptr_t handle_;
    std::filesystem::path lock_file_;  // empty when the real file itself is held
};

// Waits until this caller alone holds the real file; the error text when it cannot be held.
std::variant<Hold, std::string> hold(const std::filesystem::path& real);

// A new file with a name of its own beside `real`, open for writing, with `real`'s mode when it
// exists and `mode`'s otherwise.
struct Temporary {
    FilePtr file;
    std::filesystem::path name;
};
std::variant<Temporary, std::string> make_temporary(const std::filesystem::path& real, NewFileMode mode);

// A name beside `real` that nothing else uses for long: its name, a random part and ".tmp".
std::filesystem::path temporary_name(const std::filesystem::path& real);

// Puts `temporary` at `real`'s name in one step; `real` is as it was when this fails.
std::optional<std::string> replace(const std::filesystem::path& temporary, const std::filesystem::path& real);

}  // namespace user_file_os
