#pragma once

#include <windows.h>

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
