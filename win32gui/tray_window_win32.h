#pragma once

#include <windows.h>

struct MainWindow;

// The main window beside its icon in the notification area: what the icon's clicks and menu
// do, what × does while automatic sync is on, and how the window shows as the program starts.
// The calls to the shell itself are in win32gui/tray_win32.h.

// Sent by the shell for the icon.
inline constexpr UINT WM_TRAY = WM_APP + 2;

// Sent to every top-level window when the shell starts, with an empty notification area.
UINT taskbar_created_message();

// Puts the program's icon into the notification area (again, after the shell restarted).
void add_tray_icon(MainWindow& window);

// The icon was clicked: a left click shows the window; a right click (or the menu key) opens
// the menu 显示窗口 / 立即同步全部 / 退出.
void on_tray(MainWindow& window, WPARAM wparam, LPARAM lparam);

// × ends the program, except while automatic sync is on and the icon stands in the
// notification area: the window then only hides, and says so the first time.
void on_close(MainWindow& window);

// Ends the program at once: crawls still running are abandoned wherever they are. They hold
// pointers into the window, so nothing is torn down.
[[noreturn]] void quit_program(MainWindow& window);
