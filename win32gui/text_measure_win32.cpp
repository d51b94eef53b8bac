/*
 * Measures UTF-8 text by converting it to UTF-16 for GDI.
 */
#include "win32gui/text_measure_win32.h"

#include <string>

#include "util/wide_text_win32.h"

int text_width(HDC dc, std::string_view utf8) {
    const std::wstring text = utf8_to_utf16(utf8);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int average_latin_width(HDC dc) {
    constexpr std::string_view LATIN_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Adding 51 rounds up: a total of 364 gives 7, 365 gives 8.
    return (text_width(dc, LATIN_LETTERS) + 51) / 52;
}
