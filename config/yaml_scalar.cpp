#include "config/yaml_scalar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

using nlohmann::ordered_json;

// The scalar forms are matched by hand rather than with regular expressions: a matcher that
// recurses once per character overflows the stack on a long run of digits, and a
// configuration file must never be able to crash the program.

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool one_of(std::string_view s, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (s == w) return true;
    return false;
}

// Skips a run of characters that satisfy `pred`; returns how many there were.
template <typename Pred>
size_t skip(std::string_view s, size_t& i, Pred pred) {
    const size_t start = i;
    while (i < s.size() && pred(s[i])) ++i;
    return i - start;
}

size_t sign_length(std::string_view s) { return !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0; }

// [-+]?[0-9]+
bool is_decimal_int(std::string_view s) {
    size_t i = sign_length(s);
    return skip(s, i, is_digit) > 0 && i == s.size();
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
bool is_decimal_float(std::string_view s) {
    size_t i = sign_length(s);
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (skip(s, i, is_digit) == 0) return false;
    } else {
        if (skip(s, i, is_digit) == 0) return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            skip(s, i, is_digit);
        }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (skip(s, i, is_digit) == 0) return false;
    }
    return i == s.size();
}

// A prefix followed by one or more digits of a base.
template <typename Pred>
bool is_prefixed(std::string_view s, std::string_view prefix, Pred pred) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    size_t i = prefix.size();
    return skip(s, i, pred) > 0 && i == s.size();
}

// Decimal text already known to match is_decimal_float. Out of range, the value is the
// infinity or the zero that it lies beyond.
double to_double(std::string_view s) {
    const bool negative = !s.empty() && s[0] == '-';
    const std::string_view body = s.substr(sign_length(s));
    double value = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc() && end == body.data() + body.size()) return negative ? -value : value;
    // Out of range: the decimal exponent of the leading significant digit tells which way.
    long long magnitude = 0;
    size_t i = 0;
    size_t int_digits = 0, frac_zeros = 0;
    while (i < body.size() && body[i] == '0') ++i;
    int_digits = skip(body, i, is_digit);
    if (i < body.size() && body[i] == '.') {
        ++i;
        if (int_digits == 0) frac_zeros = skip(body, i, [](char c) { return c == '0'; });
        skip(body, i, is_digit);
    }
    magnitude = int_digits > 0 ? static_cast<long long>(int_digits) : -static_cast<long long>(frac_zeros);
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        const bool exp_negative = i < body.size() && body[i] == '-';
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        long long exponent = 0;
        for (; i < body.size(); ++i) exponent = std::min<long long>(exponent * 10 + (body[i] - '0'), 1'000'000'000);
        magnitude += exp_negative ? -exponent : exponent;
    }
    const double out = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -out : out;
}

// Digits of `base` (text known to be valid) as a 64-bit whole number; nullopt past its range.
std::optional<std::int64_t> to_whole(std::string_view digits, int base, bool negative) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(INT64_MAX);
    if (ec != std::errc() || end != digits.data() + digits.size() || value > limit) return std::nullopt;
    if (!negative) return static_cast<std::int64_t>(value);
    return value == limit ? INT64_MIN : -static_cast<std::int64_t>(value);
}

// Octal or hexadecimal digits past the 64-bit range, as a floating-point number of that size.
double to_double(std::string_view digits, int base) {
    double d = 0;
    for (char c : digits) d = d * base + (is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    return d;
}

}  // namespace

ordered_json resolve_plain(const std::string& text) {
    const std::string_view s = text;
    if (one_of(s, {"~", "null", "Null", "NULL", ""})) return nullptr;
    if (one_of(s, {"true", "True", "TRUE"})) return true;
    if (one_of(s, {"false", "False", "FALSE"})) return false;
    if (is_decimal_int(s)) {
        if (auto v = to_whole(s.substr(sign_length(s)), 10, s[0] == '-')) return *v;
        return to_double(s);
    }
    for (const auto& [prefix, base] : {std::pair<std::string_view, int>{"0o", 8}, {"0x", 16}}) {
        if (!is_prefixed(s, prefix, base == 8 ? is_octal : is_hex)) continue;
        if (auto v = to_whole(s.substr(2), base, false)) return *v;
        return to_double(s.substr(2), base);
    }
    if (is_decimal_float(s)) return to_double(s);
    if (one_of(s, {".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"})) return INFINITY;
    if (one_of(s, {"-.inf", "-.Inf", "-.INF"})) return -INFINITY;
    if (one_of(s, {".nan", ".NaN", ".NAN"})) return NAN;
    return text;
}

std::optional<ordered_json> resolve_tagged(const std::string& kind, const std::string& text) {
    if (kind == "str" || kind == "timestamp") return text;
    const ordered_json plain = resolve_plain(text);
    if (kind == "null" && plain.is_null()) return plain;
    if (kind == "bool" && plain.is_boolean()) return plain;
    if (kind == "int" && plain.is_number_integer()) return plain;
    if (kind == "float" && plain.is_number()) return ordered_json(plain.get<double>());
    return std::nullopt;
}
