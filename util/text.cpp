/*
 * Converts between UTF-8 and code points, and builds trimming, case folding and escaping for
 * display on top. One decoder sits under both validation and conversion, so they agree on what is
 * invalid: the first stops there, the second puts in U+FFFD. The ASCII helpers and the escaping
 * work on bytes and leave malformed text as it is.
 */
#include "util/text.h"

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// Decodes one code point at `i`; returns false on an invalid sequence (overlong forms,
// surrogates and values past U+10FFFF are invalid).
bool decode_one(std::string_view s, size_t& i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        out = b0;
        ++i;
        return true;
    }
    int extra;
    char32_t cp;
    // The smallest code point that needs this many bytes; C0 80 would decode to 0, below 0x80, and
    // is refused.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
    else return false;
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size()) return false;
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E4 BD A0 goes from 4 to 0x13D to 0x4F60.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // Both outputs change only on success, so after a failure i still points at the offending
    // byte.
    out = cp;
    i += extra + 1;
    return true;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    size_t i = 0;
    char32_t c;
    while (i < text.size())
        if (!decode_one(text, i, c)) return false;
    return true;
}

std::u32string utf8_to_u32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t c;
        if (decode_one(text, i, c)) {
            out += c;
        } else {
            out += U'\uFFFD';
            // Moves on a single byte, so that a good character right after a bad byte is not
            // swallowed. A cut-off E4 BD at the end therefore gives two U+FFFD.
            ++i;
        }
    }
    return out;
}

std::string u32_to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // U+20000 takes this branch and becomes F0 A0 80 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // Letters outside ASCII must match byte for byte; comparing sizes first spares the two copies.
    return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

std::string_view trim_ascii_blanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Without this return, text of blanks alone would reach substr with npos, which throws.
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string trim_white_space(std::string_view text) {
    const std::u32string u = utf8_to_u32(text);
    size_t b = 0, e = u.size();
    while (b < e && is_white_space(u[b])) ++b;
    while (e > b && is_white_space(u[e - 1])) --e;
    // Untouched text is returned byte for byte, even if malformed; once something is trimmed,
    // invalid bytes in the rest come back as U+FFFD.
    if (b == 0 && e == u.size()) return std::string(text);
    return u32_to_utf8(std::u32string_view(u).substr(b, e - b));
}

size_t utf16_length(std::u32string_view text) {
    size_t n = 0;
    // Code points past U+FFFF take a surrogate pair in UTF-16.
    for (char32_t c : text) n += c > 0xFFFF ? 2 : 1;
    return n;
}

std::string shown_escaped(std::string_view text, LineEnds line_ends) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // With line ends kept only '\n' is spared; a tab or '\r' is still escaped, as \x09 or
        // \x0d.
        if ((b < 0x20 || b == 0x7F) && !(b == '\n' && line_ends == LineEnds::Kept)) {
            out += "\\x";
            out += HEX[b >> 4];
            out += HEX[b & 0xF];
        } else if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F, encoded as C2 80..C2 9F.
            const auto c = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 0xF];
        } else {
            out += text[i];
        }
    }
    return out;
}
