/*
 * Gathers a response's header values by name and reduces those of Content-Length to one number,
 * failing when one is malformed or two disagree.
 */
#include "http/http.h"

#include "util/text.h"

#include <algorithm>
#include <cctype>

namespace http {

namespace {

std::string_view trim_ows(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<std::string> ResponseHead::values(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& h : headers)
        if (equal_ignoring_ascii_case(h.name, name)) out.push_back(h.value);
    return out;
}

// An empty optional means that the header is absent, which is no failure: "5, 5" gives 5, while
// "5, 6" fails.
std::variant<std::optional<std::uint64_t>, Failure> content_length(const ResponseHead& head) {
    std::optional<std::uint64_t> found;
    for (const std::string& value : head.values("Content-Length")) {
        // A list ("5, 5") is the same length repeated; each element must agree.
        std::string_view rest = value;
        for (;;) {
            const size_t comma = rest.find(',');
            const std::string_view item = trim_ows(rest.substr(0, comma));
            // At most 19 digits keep the number below 2^64, so stoull cannot throw out of range;
            // the digit check refuses the signs that stoull would accept. An empty element, as
            // after the comma in "5,", fails too.
            if (item.empty() || item.size() > 19 ||
                !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return Failure{"Content-Length 无效：" + value};
            const std::uint64_t n = std::stoull(std::string(item));
            if (found && *found != n) return Failure{"Content-Length 重复且不一致"};
            found = n;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return found;
}

}  // namespace http
