#pragma once

#include <optional>
#include <string>

// Builds the main window, starts the log file once more, and runs the event loop until the
// window is closed. Returns the program's exit status.
int create_gui(int argc, char** argv);

// The window toolkit the program runs with, e.g. "Qt 6.4.2", as a bug report needs it;
// nullopt in a build without the window.
[[nodiscard]] std::optional<std::string> gui_library_version();
