#pragma once

#include <windows.h>

#include <string_view>

// The window's DPI and what depends on it. The functions that take a DPI came with Windows 10
// (1607); on older systems they are missing and the system DPI serves for every monitor.

UINT window_dpi(HWND window);

// GetSystemMetrics at `dpi`.
int metric_for_dpi(int index, UINT dpi);

// The outer size of a window whose client area is `client`, at `dpi`.
RECT window_rect_for_client(RECT client, DWORD style, DWORD ex_style, UINT dpi);

// The system's UI font (the message font of the desktop's settings) at `dpi`.
HFONT create_ui_font(UINT dpi);

// The log view's font: Consolas 9 pt at `dpi`; where Consolas is missing the system's font
// mapper picks the closest fixed-pitch font.
HFONT create_log_font(UINT dpi);

// A text measured in the font selected into `dc`, in device pixels: what every window's layout
// is computed from.
int text_width(HDC dc, std::string_view utf8);

// The average of the 52 Latin letters in that font, as the system's dialog units take it,
// rounded up: the width of an entry's average character. A CJK font's own average
// (tmAveCharWidth) is that of its ideographs, nearly an em, and would make the entries half as
// wide again.
int average_latin_width(HDC dc);
