#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The texts of the start-up entry, free of any system call, so that every system tests them.

inline constexpr std::string_view AUTOSTART_NAME = "kuaishou-dl";
inline constexpr std::string_view AUTOSTART_FILE_NAME = "kuaishou-dl.desktop";
inline constexpr std::string_view MINIMIZED_OPTION = "--minimized";

// The Windows Run value's data: the program's path in double quotes, then --minimized.
[[nodiscard]] std::string run_value_command(const std::filesystem::path& program);

// One argument of a desktop entry's Exec key: in double quotes, with ", `, $ and \ escaped by a
// backslash, then written as a desktop entry string value (each \ doubled again, a line end as
// \n) and every % doubled, as the desktop entry rules ask.
[[nodiscard]] std::string desktop_exec_argument(std::string_view argument);

// The Exec key's value: the program, then --minimized.
[[nodiscard]] std::string desktop_exec_line(const std::filesystem::path& program);

// The whole autostart desktop entry for `program`.
[[nodiscard]] std::string autostart_desktop_entry(const std::filesystem::path& program);

// The Exec key's value of a desktop entry's [Desktop Entry] group; "" when it has none.
[[nodiscard]] std::string desktop_entry_exec(std::string_view entry);
