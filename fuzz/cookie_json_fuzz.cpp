// parse_json_cookies on any bytes: never a crash; every cookie it gives could be written to a
// cookies.txt file and read back as the same cookie, so that what it accepts is what the
// program can send.
#include <string>

#include "cookies/cookie_json.h"
#include "cookies/cookie_paste.h"
#include "cookies/netscape_file.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = parse_json_cookies(as_text(data, size));
    if (!read) return 0;
    require(read->unreadable >= 0, "the count of unreadable elements is not negative");
    const NetscapeFile back = parse_netscape_cookies(netscape_text(read->cookies));
    require(back.unreadable == 0, "every cookie given can be written as a cookies.txt line");
    require(back.cookies.size() == read->cookies.size(), "and reads back as one cookie");
    for (std::size_t i = 0; i < back.cookies.size(); ++i) {
        const Cookie& a = read->cookies[i];
        const Cookie& b = back.cookies[i];
        require(a.domain == b.domain && a.host_only == b.host_only && a.path == b.path && a.secure == b.secure &&
                    a.expiry == b.expiry && a.name == b.name && a.value == b.value,
                "the same cookie");
        require(!a.name.empty() && !a.domain.empty(), "a cookie has a name and a domain");
    }
    return 0;
}
