// The window seam of a build made without the window front end: window mode has nothing to
// open, so the run ends with the same advice that a machine without a display gets, and
// --version names no window toolkit.

#include "window/gui.h"
#include "window/no_window.h"

int create_gui(int /*argc*/, char** /*argv*/, const WindowStart& /*start*/) {
    report_no_window("此版本构建时未包含图形界面");
    return NO_WINDOW_STATUS;
}

std::optional<std::string> gui_library_version() {
    return std::nullopt;
}
