#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// A file the user owns (follow.txt, config.yaml) is edited the way careful editors keep a
// user's file: through a symbolic link to the real file, under a lock around the whole
// read-edit-write, into a uniquely named file beside the real one that keeps its mode and is
// flushed to the disk before it atomically takes the real one's place. Whatever fails, the old
// file stays as it was and nothing is left beside it.

// The permissions of the file: Shared as any new file of the user (0666 less the umask), and
// a file that exists keeps its own; Private for the user alone: 0600 when new, and a file
// that exists keeps only its owner's bits (a file that holds a login is read by nobody else).
enum class NewFileMode { Shared, Private };

// Gets the file's current bytes (nullopt when there is no file yet) and returns the new bytes,
// or nullopt to leave the file alone. Called once, while the lock is held.
using UserFileEditor = std::function<std::optional<std::string>(const std::optional<std::string>& current)>;

// nullopt on success (also when the editor left the file alone); otherwise the error text.
// Waits while another editor (a thread or a process) holds the file.
[[nodiscard]] std::optional<std::string> edit_user_file(const std::filesystem::path& path, const UserFileEditor& editor,
                                                        NewFileMode mode);
