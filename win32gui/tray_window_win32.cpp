#include "win32gui/tray_window_win32.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "system/console.h"
#include "win32gui/auto_sync_win32.h"
#include "win32gui/follow_panel_win32.h"
#include "win32gui/main_window_win32.h"
#include "win32gui/unattended_line_win32.h"
#include "window/auto_sync_setting.h"

namespace {

// Brings the window back from the notification area or from being minimised, to the front.
void show_window(const MainWindow& w) {
    ShowWindow(w.hwnd, IsIconic(w.hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(w.hwnd);
}

}  // namespace

UINT taskbar_created_message() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

void add_tray_icon(MainWindow& w) {
    // The shell's message reaches also a program that runs with more rights than the shell.
    ChangeWindowMessageFilterEx(w.hwnd, taskbar_created_message(), MSGFLT_ALLOW, nullptr);
    w.tray.add(w.hwnd, WM_TRAY, reinterpret_cast<HICON>(GetClassLongPtrW(w.hwnd, GCLP_HICONSM)));
}

void on_tray(MainWindow& w, WPARAM wparam, LPARAM lparam) {
    const Win32TrayIcon::Event event = w.tray.read_event(wparam, lparam);
    if (event.kind == Win32TrayIcon::Event::Kind::show_window) show_window(w);
    if (event.kind != Win32TrayIcon::Event::Kind::menu) return;
    switch (track_tray_menu(w.hwnd, event.where)) {
    case TrayChoice::show_window:
        show_window(w);
        break;
    case TrayChoice::sync_now:
        on_sync_all(w);
        break;
    case TrayChoice::none:
        break;
    case TrayChoice::quit:
        quit_program(w);
    }
}

void on_close(MainWindow& w) {
    if (!w.tray.shown() || auto_sync_hours(w) == 0) quit_program(w);
    ShowWindow(w.hwnd, SW_HIDE);
    if (!std::exchange(w.auto_sync.told_hidden, true)) notify(w, HIDDEN_TO_TRAY_NOTICE);
}

void quit_program(MainWindow& w) {
    w.tray.remove();
    std::fflush(stdout);
    std::fflush(stderr);
    restore_console();
    std::_Exit(0);
}

void show_at_start(MainWindow& w, bool minimized) {
    if (!minimized)
        ShowWindow(w.hwnd, SW_SHOWDEFAULT);
    else if (!w.tray.shown())
        ShowWindow(w.hwnd, SW_SHOWMINNOACTIVE);
    // With an icon in the notification area the window stays hidden until the icon is used.
}
