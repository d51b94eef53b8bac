#include "win32gui/number_box_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "util/text.h"
#include "util/whole_number.h"

std::optional<double> read_decimal(std::string_view text) {
    const std::string t = trim_white_space(text);
    int digits = 0, points = 0;
    for (const char c : t) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++points;
        else return std::nullopt;
    }
    if (digits == 0 || points > 1) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string decimal_text(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

double stepped_decimal(std::string_view text, int steps, double step, double least, double most) {
    double value = read_decimal(text).value_or(least);
    if (steps != 0) {
        // From between two multiples, the first press goes to the one in its direction.
        const double grid = steps > 0 ? std::floor(value / step) : std::ceil(value / step);
        value = (grid + steps) * step;
    }
    return std::clamp(value, least, most);
}

int read_count(std::string_view text) {
    const std::optional<long long> value = parse_whole_number(text);
    if (!value) return -1;
    return static_cast<int>(std::clamp<long long>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
