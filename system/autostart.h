#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Starting the program with the user's session, in window mode and hidden (--minimized):
// on Windows the value "kuaishou-dl" under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run; elsewhere the desktop
// entry kuaishou-dl.desktop in the XDG autostart folder. One implementation is linked,
// chosen by CMake. Nothing is written until enable_autostart or disable_autostart is called.

enum class AutostartState {
    Absent,   // no entry
    Current,  // an entry that starts `program`
    Stale,    // an entry that starts something else (the program was moved)
};

// What the entry holds now, against the program that should be started.
[[nodiscard]] AutostartState read_autostart(const std::filesystem::path& program);

// The result of a change: empty when it was made, else one line that says why not.
struct AutostartChange {
    bool ok = false;
    std::string message;
};

// Writes the entry so that it starts `program` with --minimized, replacing a stale one.
[[nodiscard]] AutostartChange enable_autostart(const std::filesystem::path& program);

// Removes exactly the entry enable_autostart writes; an absent entry is no error.
[[nodiscard]] AutostartChange disable_autostart();

// Where the entry lives, for messages: the registry value's full name, or the file's path.
[[nodiscard]] std::string autostart_place();
