#pragma once

#include <cstddef>
#include <string_view>

// A font as a window's layout measures it, for layout tests: a line's height, an ideograph's
// width (the CJK fonts' full-width punctuation too), and the average of its Latin letters,
// digits and signs.
struct Font {
    int height;
    int ideograph;
    int latin;
};

// `utf8` in `font`: every character from U+0800 up as wide as an ideograph, the rest as wide
// as the Latin average.
inline int measure(std::string_view utf8, const Font& font) {
    int width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += length >= 3 ? font.ideograph : font.latin;
        i += length;
    }
    return width;
}
