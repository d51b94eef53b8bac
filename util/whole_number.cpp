/*
 * Parses a trimmed, optionally signed run of ASCII digits by building the magnitude unsigned and
 * applying the sign last.
 */
#include "util/whole_number.h"

#include <limits>
#include <string>

#include "util/text.h"

std::optional<long long> parse_whole_number(std::string_view text) {
    const std::string t = trim_white_space(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return std::nullopt;
    unsigned long long value = 0;
    constexpr unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        const unsigned digit = static_cast<unsigned>(t[i] - '0');
        // Tested before multiplying, so nothing wraps: 922337203685477580 followed by 8 reaches
        // 2^63 exactly, and a further digit keeps it pinned there.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    // 2^63 itself does not fit in a long long, so only smaller magnitudes are negated.
    if (negative) return value >= limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(value);
    return value >= limit ? std::numeric_limits<long long>::max() : static_cast<long long>(value);
}
