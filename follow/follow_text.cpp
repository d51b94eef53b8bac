/*
 * Converts the list between file bytes and UTF-8 text, in both directions. Decoding looks for the
 * two UTF-16 marks first and otherwise accepts the bytes only as valid UTF-8. It returns the
 * encoding it found along with the text, and passing that to encode_follow_text gives bytes of the
 * same kind again.
 */
#include "follow/follow_text.h"

#include "util/text.h"

namespace {

bool little_endian(FollowEncoding encoding) { return encoding == FollowEncoding::Utf16LE; }

// unsigned char keeps a byte above 0x7F from sign-extending into the other half. Little-endian 32
// 75 gives 0x7532.
char16_t unit_at(std::string_view bytes, std::size_t at, bool little) {
    const auto lo = static_cast<unsigned char>(bytes[at + (little ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(bytes[at + (little ? 1 : 0)]);
    return static_cast<char16_t>(hi << 8 | lo);
}

// Strict: an odd byte or a broken surrogate pair is not UTF-16, and nothing is written back
// with replacement characters in place of the user's text.
std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool little) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u32string text;
    for (std::size_t k = 0; k < bytes.size(); k += 2) {
        const char16_t unit = unit_at(bytes, k, little);
        // A low half met here has no high half before it, as a good pair is consumed in one step
        // below.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
        if (unit < 0xD800 || unit > 0xDBFF) {
            text.push_back(unit);
            continue;
        }
        if (k + 2 >= bytes.size()) return std::nullopt;
        const char16_t low = unit_at(bytes, k + 2, little);
        if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        text.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        k += 2;
    }
    return u32_to_utf8(text);
}

void append_unit(std::string& out, char16_t unit, bool little) {
    const char lo = static_cast<char>(unit & 0xFF);
    const char hi = static_cast<char>(unit >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
}

}  // namespace

std::optional<FollowText> decode_follow_text(std::string_view bytes) {
    for (const FollowEncoding encoding : {FollowEncoding::Utf16LE, FollowEncoding::Utf16BE}) {
        const std::string_view mark = little_endian(encoding) ? "\xFF\xFE" : "\xFE\xFF";
        if (!bytes.starts_with(mark)) continue;
        auto text = utf16_to_utf8(bytes.substr(2), little_endian(encoding));
        if (!text) return std::nullopt;
        return FollowText{std::move(*text), encoding};
    }
    if (!is_valid_utf8(bytes)) return std::nullopt;
    return FollowText{std::string(bytes), FollowEncoding::Utf8};
}

std::string encode_follow_text(std::string_view text, FollowEncoding encoding) {
    if (encoding == FollowEncoding::Utf8) return std::string(text);
    const bool little = little_endian(encoding);
    std::string out;
    // Decoding dropped the mark, so it is put back here: FF FE in little-endian, FE FF in
    // big-endian.
    append_unit(out, 0xFEFF, little);
    for (const char32_t c : utf8_to_u32(text)) {
        if (c < 0x10000) {
            append_unit(out, static_cast<char16_t>(c), little);
        } else {
            // The reverse of decoding: 0x1F600 less 0x10000 is 0xF600; its upper bits 0x3D give
            // D83D and its low ten bits 0x200 give DE00.
            append_unit(out, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), little);
            append_unit(out, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), little);
        }
    }
    return out;
}
