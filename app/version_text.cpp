#include "app/version_text.h"

#include <optional>

#include "sync/archive.h"
#include "window/gui.h"
#include "http/http.h"
#include "ksdl_version.h"

std::string version_text() {
    std::string text = "kuaishou-dl " KSDL_VERSION "\n";
    text += http::library_version() + "\n";
    text += archive_library_version() + "\n";
    if (const std::optional<std::string> gui = gui_library_version()) text += *gui + "\n";
    return text;
}
