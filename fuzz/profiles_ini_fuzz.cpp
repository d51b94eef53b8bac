// parse_profiles_ini on any bytes: one profile at most per [Profile…] section, each with a
// folder, and an [Install…] default only where such a section exists.
#include <string>

#include "cookies/firefox_profiles.h"
#include "fuzz/fuzz_check.h"

namespace {

std::size_t count(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view ini = as_text(data, size);
    const auto profiles = parse_profiles_ini(ini, "/home/u/.mozilla/firefox");
    require(profiles.size() <= count(ini, "[Profile"), "at most one profile per [Profile…] section");
    for (const FirefoxProfile& p : profiles) {
        require(!p.dir.empty(), "every profile has a folder");
        require(p.name.find('\n') == std::string::npos, "a name is one line");
        require(!p.install_default || count(ini, "[Install") > 0, "an install default needs an [Install…] section");
        require(!p.marked_default || count(ini, "Default") > 0, "a marked default needs Default=1");
    }
    return 0;
}
