#pragma once

#include <windows.h>

#include <string>

// The window's icon in the notification area, the one place that calls Shell_NotifyIconW.
// Its events reach the owner as `callback_message`; read_tray_event says what they ask for.
class Win32TrayIcon {
public:
    // Adds the icon (the program's own) with the window's title as its tip; false when there
    // is no notification area to take it yet. Called again after the shell restarted, whose
    // new notification area knows no icons.
    bool add(HWND owner, UINT callback_message, HICON icon);

    // Takes the icon away, as the program ends: an icon left behind stays until the pointer
    // passes over it.
    void remove();

    bool shown() const { return shown_; }

    // `text` as the icon's balloon, under the window's title.
    void show_balloon(const std::string& text);

    // What an event asks for: the window, or the menu at `where` on the screen.
    struct Event {
        enum class Kind { none, show_window, menu } kind = Kind::none;
        POINT where{};
    };
    Event read_event(WPARAM wparam, LPARAM lparam) const;

private:
    NOTIFYICONDATAW data_{};
    bool shown_ = false;
    bool version_4_ = false;  // events as NOTIFYICON_VERSION_4 sends them
};

// The icon's menu: 显示窗口 / 立即同步全部 / 退出.
enum class TrayChoice { none, show_window, sync_now, quit };

// Shows the menu at `where` for `owner` and waits for the choice.
TrayChoice track_tray_menu(HWND owner, POINT where);
