#pragma once

#include <optional>
#include <string>

// How the window opens. `minimized`: hidden in the notification area, or minimised where
// there is none (the start-up entry asks for it).
struct WindowStart {
    bool minimized = false;
};

// Window mode: builds the main window, starts the log file once more, and runs the event loop
// until the window is closed; the process then ends. Returns only when no window can be
// opened, with the program's exit status. One implementation is linked, chosen by CMake: the
// Qt window (gui/), the Win32 window on Windows (win32gui/), or a build without a window
// (window/no_gui.cpp).
int create_gui(int argc, char** argv, const WindowStart& start);

// The window toolkit the program runs with, e.g. "Qt 6.4.2", as a bug report needs it;
// nullopt in a build without the window or with the Windows window, which is the system's own.
[[nodiscard]] std::optional<std::string> gui_library_version();
