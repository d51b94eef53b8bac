#pragma once

#include <string>
#include <string_view>

// The shell line that adds `dir` to the end of PATH:
//     export PATH="$PATH":'{dir}'
// "$PATH" is still expanded by the shell; the directory stands in single quotes, so every
// character in it (spaces, $, double quotes, back-quotes, backslashes, line ends) is taken
// literally. A single quote inside the directory is written as '\'' : the quoting is closed,
// an escaped quote follows, and the quoting is opened again.
std::string shell_path_command(std::string_view dir);

// The same command as a person would type it without quoting: export PATH=$PATH:{dir}
std::string unquoted_shell_path_command(std::string_view dir);

// True when `rc_text` holds, anywhere (also inside a longer or commented-out line), the
// command for `dir` in either of the two forms above.
bool has_shell_path_command(std::string_view rc_text, std::string_view dir);
