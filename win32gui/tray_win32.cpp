#include "win32gui/tray_win32.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cwchar>

#include "util/wide_text_win32.h"
#include "window/auto_sync_setting.h"
#include "window/window_texts.h"

namespace {

constexpr UINT ICON_ID = 1;

// `utf8` into a fixed field of NOTIFYICONDATAW, cut to fit and ended.
template <std::size_t N>
void copy_into(wchar_t (&field)[N], std::string_view utf8) {
    const std::wstring text = utf8_to_utf16(utf8);
    std::wcsncpy(field, text.c_str(), N - 1);
    field[N - 1] = L'\0';
}

}  // namespace

bool Win32TrayIcon::add(HWND owner, UINT callback_message, HICON icon) {
    data_ = {};
    data_.cbSize = sizeof data_;
    data_.hWnd = owner;
    data_.uID = ICON_ID;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data_.uCallbackMessage = callback_message;
    data_.hIcon = icon;
    copy_into(data_.szTip, WINDOW_TITLE);
    shown_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
    if (!shown_) return false;
    // Version 4 sends a right click as WM_CONTEXTMENU with its point, and the keyboard's
    // choices as the mouse's; a shell without it sends the plain mouse messages.
    data_.uVersion = NOTIFYICON_VERSION_4;
    version_4_ = Shell_NotifyIconW(NIM_SETVERSION, &data_) != FALSE;
    return true;
}

void Win32TrayIcon::remove() {
    if (!shown_) return;
    Shell_NotifyIconW(NIM_DELETE, &data_);
    shown_ = false;
}

void Win32TrayIcon::show_balloon(const std::string& text) {
    if (!shown_) return;
    NOTIFYICONDATAW balloon = data_;
    balloon.uFlags = NIF_INFO;
    copy_into(balloon.szInfo, text);
    copy_into(balloon.szInfoTitle, WINDOW_TITLE);
    balloon.dwInfoFlags = NIIF_INFO;
    Shell_NotifyIconW(NIM_MODIFY, &balloon);
}

Win32TrayIcon::Event Win32TrayIcon::read_event(WPARAM wparam, LPARAM lparam) const {
    using Kind = Event::Kind;
    const UINT event = LOWORD(lparam);
    if (version_4_) {
        switch (event) {
        case NIN_SELECT:
        case NIN_KEYSELECT:
            return {Kind::show_window, {}};
        case WM_CONTEXTMENU:
            return {Kind::menu, {GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)}};
        default:
            return {};
        }
    }
    if (event == WM_LBUTTONUP) return {Kind::show_window, {}};
    if (event == WM_RBUTTONUP) {
        Event menu{Kind::menu, {}};
        GetCursorPos(&menu.where);
        return menu;
    }
    return {};
}

TrayChoice track_tray_menu(HWND owner, POINT where) {
    const HMENU menu = CreatePopupMenu();
    if (!menu) return TrayChoice::none;
    const auto item = [menu](TrayChoice choice, std::string_view text) {
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(choice), utf8_to_utf16(text).c_str());
    };
    item(TrayChoice::show_window, TRAY_SHOW_TEXT);
    item(TrayChoice::sync_now, TRAY_SYNC_NOW_TEXT);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    item(TrayChoice::quit, TRAY_QUIT_TEXT);
    // The menu closes on a click elsewhere only while its owner is in the foreground, and
    // opens again at once only after the owner has had a message since.
    SetForegroundWindow(owner);
    const auto choice = static_cast<TrayChoice>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, where.x, where.y, 0, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);
    DestroyMenu(menu);
    return choice;
}
