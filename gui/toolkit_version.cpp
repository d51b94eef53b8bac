#include <QtGlobal>

#include "window/gui.h"

std::optional<std::string> gui_library_version() {
    // The Qt loaded at run time, which may be newer than the one the program was built with.
    return std::string("Qt ") + qVersion();
}
