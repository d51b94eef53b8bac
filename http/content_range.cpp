/*
 * Turns a response's Content-Range header into numbers by checking the unit, the length after the
 * slash and then the range, giving nullopt at the first part that does not fit.
 */
#include "http/http.h"

#include <charconv>

namespace http {

namespace {

// A run of at most 19 ASCII digits: never overflows 64 bits.
std::optional<std::uint64_t> digits(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first non-digit without reporting an error, so the comparison with
    // the end is what refuses "12x".
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

}  // namespace

std::optional<ContentRange> content_range(const ResponseHead& head) {
    const auto values = head.values("Content-Range");
    if (values.size() != 1) return std::nullopt;
    std::string_view v = values[0];
    if (v.rfind("bytes ", 0) != 0) return std::nullopt;
    v.remove_prefix(6);
    const size_t slash = v.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view range = v.substr(0, slash), length = v.substr(slash + 1);

    ContentRange out;
    if (length != "*") {
        out.complete_length = digits(length);
        if (!out.complete_length) return std::nullopt;
    }
    if (range == "*") return out.complete_length ? std::optional(out) : std::nullopt;
    const size_t dash = range.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto first = digits(range.substr(0, dash)), last = digits(range.substr(dash + 1));
    if (!first || !last || *last < *first) return std::nullopt;
    // Positions count from zero: "0-99/100" passes, while "0-100/100" names a byte past the end.
    if (out.complete_length && *last >= *out.complete_length) return std::nullopt;
    out.range = ContentRange::Bytes{*first, *last};
    return out;
}

}  // namespace http
