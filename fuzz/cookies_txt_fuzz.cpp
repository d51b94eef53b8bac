// parse_netscape_cookies on any bytes: every cookie it keeps is one the jar may send (the one
// rule, refusal_of), in lower case, and each line gives at most one outcome.
#include <algorithm>
#include <string>

#include "cookies/netscape_file.h"
#include "fuzz/fuzz_check.h"
#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = as_text(data, size);
    const NetscapeFile file = parse_netscape_cookies(text);
    // Text without a line break still counts as one line, hence the 1 added. "a\nb\n" counts as 3,
    // the last one empty, which is harmless for an upper bound.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (file.json) require(file.cookies.empty() && file.unreadable == 0, "a JSON file gives no cookie lines");
    require(file.unreadable >= 0, "the count of unreadable lines is not negative");
    require(file.cookies.size() + static_cast<std::size_t>(file.unreadable) + file.public_suffix.size() <= lines,
            "each line gives at most one cookie, unreadable line or public-suffix line");
    for (const Cookie& cookie : file.cookies) {
        require(refusal_of(cookie) == CookieRefusal::None, "every cookie kept may be sent");
        require(cookie.domain == ascii_lower(cookie.domain), "the domain is in lower case");
        require(cookie.expiry >= 0, "the expiry is not negative");
    }
    // Starting from 0 makes the first reported line at least 1, and the strict comparison means no
    // line is reported twice.
    int last = 0;
    for (const auto& suffix : file.public_suffix) {
        require(suffix.line > last && static_cast<std::size_t>(suffix.line) <= lines, "public-suffix lines in file order");
        last = suffix.line;
    }
    // All kept cookies go into one header, whatever their domains, so a single bad name or value
    // shows. The pointers stay valid because file.cookies is not changed after this.
    std::vector<const Cookie*> all;
    for (const Cookie& cookie : file.cookies) all.push_back(&cookie);
    const std::string header = cookie_header_value(all);
    // The length 3 is given because a string_view made from the literal alone would end before the
    // NUL and leave it unchecked.
    require(header.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
            "the Cookie header holds no line break and no NUL");
    return 0;
}
