#pragma once

#include <windows.h>

#include <string_view>

// Texts measured in the font selected into `dc`, in device pixels: what every window's
// layout is computed from.

int text_width(HDC dc, std::string_view utf8);

// The average of the 52 Latin letters, as the system's dialog units take it, rounded up: the
// width of an entry's average character. A CJK font's own average (tmAveCharWidth) is that of
// its ideographs, nearly an em, and would make the entries half as wide again.
int average_latin_width(HDC dc);
