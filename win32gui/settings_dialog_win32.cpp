#include "win32gui/settings_dialog_win32.h"

#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <string>

#include "config/config_save.h"
#include "util/files.h"
#include "util/wide_text_win32.h"
#include "win32gui/control_ids.h"
#include "win32gui/dpi_win32.h"
#include "win32gui/file_pickers_win32.h"
#include "win32gui/main_window_win32.h"
#include "win32gui/modal_win32.h"
#include "win32gui/number_box_text.h"
#include "win32gui/settings_controls_win32.h"
#include "window/settings_press.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD DIALOG_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD DIALOG_EX_STYLE = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
constexpr double INTERVAL_STEP = 0.5;

// 保存, and 检查登录 before it checks: writes what changed through the window core, which logs the
// outcome's line. True when saved (or when nothing had changed); otherwise the dialog shows why.
bool save(SettingsDialog& d) {
    const SettingsForm after = read_settings_controls(d);
    const SettingsSaveResult saved = press_save_settings(d.before, after, &d.main.log_view);
    if (!saved.ok) {
        show_outcome(d, saved.dialog_text);
        return false;
    }
    // The main window's own 同时下载 follows the saved number.
    SendMessageW(d.main.jobs_spin, UDM_SETPOS32, 0, after.concurrent_downloads);
    return true;
}

void on_save(SettingsDialog& d) {
    if (save(d)) d.closed = true;
}

void on_check_login(SettingsDialog& d) {
    if (d.login_check.running() || !save(d)) return;
    // The dialog shows what was saved, as it would reopened: the paste box empty, the line under
    // it saying what is set; a 保存 after the check compares with that.
    d.before = open_settings_form();
    show_settings_form(d, d.before);
    const HWND button = settings_item(d, ID_SETTINGS_CHECK_LOGIN_BTN);
    // The button gives the keyboard's place to 保存 while it takes no input.
    if (GetFocus() == button) SetFocus(settings_item(d, ID_SETTINGS_SAVE_BTN));
    EnableWindow(button, FALSE);
    show_outcome(d, CHECKING_LOGIN_TEXT);
    // The outcome comes back on the window's thread, only while the dialog (and with it the
    // worker) still stands.
    d.login_check.start(d.user_id_text, d.main.follow_file, &d.main.log_view, [&d](const std::string& outcome) {
        show_outcome(d, outcome);
        EnableWindow(settings_item(d, ID_SETTINGS_CHECK_LOGIN_BTN), TRUE);
    });
}

// 浏览… beside the folder: the picker opens where the entry points, a relative folder taken
// from the working folder as a crawl takes it.
void on_browse_folder(SettingsDialog& d) {
    const HWND entry = settings_item(d, ID_SETTINGS_FOLDER_ENTRY);
    std::error_code ec;
    const fs::path typed = path_from_utf8(control_text(entry));
    const fs::path start = typed.empty() ? fs::path() : fs::absolute(typed, ec);
    if (const auto picked = pick_folder(d.hwnd, path_to_utf8(start)))
        SetWindowTextW(entry, utf8_to_utf16(*picked).c_str());
}

// 浏览… beside cookies.txt: a relative file is relative to config.yaml's folder.
void on_browse_cookies_file(SettingsDialog& d) {
    const HWND entry = settings_item(d, ID_SETTINGS_FILE_ENTRY);
    const fs::path typed = path_from_utf8(control_text(entry));
    const fs::path start = config_file_path().parent_path() / (typed.empty() ? fs::path(".") : typed);
    if (const auto picked = pick_cookies_file(d.hwnd, path_to_utf8(start)))
        SetWindowTextW(entry, utf8_to_utf16(*picked).c_str());
}

void on_command(SettingsDialog& d, int id, int code) {
    switch (id) {
    case ID_SETTINGS_FOLDER_ENTRY:
        if (code == EN_CHANGE) folder_changed(d);
        break;
    case ID_SETTINGS_PASTE_BOX:
        if (code == EN_CHANGE) paste_changed(d);
        break;
    case ID_SETTINGS_PASTE_RADIO:
    case ID_SETTINGS_FILE_RADIO:
    case ID_SETTINGS_FIREFOX_RADIO:
        if (code == BN_CLICKED) cookie_choice_changed(d);
        break;
    case ID_SETTINGS_FOLDER_BROWSE:
        on_browse_folder(d);
        break;
    case ID_SETTINGS_FILE_BROWSE:
        on_browse_cookies_file(d);
        break;
    case IDOK:  // Enter, where no button has the focus
    case ID_SETTINGS_SAVE_BTN:
        on_save(d);
        break;
    case ID_SETTINGS_CHECK_LOGIN_BTN:
        on_check_login(d);
        break;
    case IDCANCEL:  // Esc
    case ID_SETTINGS_CANCEL_BTN:
        d.closed = true;
        break;
    default:
        break;
    }
}

// The interval's arrows: half a second up or down from what the box holds.
bool on_notify(SettingsDialog& d, const NMHDR& header) {
    if (header.idFrom != ID_SETTINGS_INTERVAL_SPIN || header.code != UDN_DELTAPOS) return false;
    const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
    const HWND box = settings_item(d, ID_SETTINGS_INTERVAL_BOX);
    const double value = stepped_decimal(control_text(box), change.iDelta, INTERVAL_STEP, 0, MAX_INTERVAL_SECONDS);
    SetWindowTextW(box, utf8_to_utf16(decimal_text(value)).c_str());
    return true;
}

// The dialog as large as its controls need at its DPI, its top left at `x`, `y`.
void size_dialog(SettingsDialog& d, int x, int y) {
    const SIZE client = apply_settings_layout(d);
    const RECT outer = window_rect_for_client({0, 0, client.cx, client.cy}, DIALOG_STYLE, DIALOG_EX_STYLE, d.dpi);
    SetWindowPos(d.hwnd, nullptr, x, y, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK dialog_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* d = static_cast<SettingsDialog*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        d->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d));
    }
    auto* d = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!d) return DefWindowProcW(hwnd, message, wparam, lparam);

    switch (message) {
    case WM_CREATE:
        create_settings_controls(*d);
        apply_settings_font(*d);
        show_settings_form(*d, d->before);
        return 0;
    case WM_COMMAND:
        on_command(*d, LOWORD(wparam), HIWORD(wparam));
        return 0;
    case WM_NOTIFY:
        if (on_notify(*d, *reinterpret_cast<const NMHDR*>(lparam))) return TRUE;
        break;
    case DM_GETDEFID:
        // Enter presses 保存, as a dialog's default button.
        return MAKELRESULT(ID_SETTINGS_SAVE_BTN, DC_HASDEFID);
    case WM_DPICHANGED: {
        const auto& suggested = *reinterpret_cast<const RECT*>(lparam);
        d->dpi = HIWORD(wparam);
        apply_settings_font(*d);
        size_dialog(*d, suggested.left, suggested.top);
        return 0;
    }
    case WM_CLOSE:  // the title bar's close box, Alt+F4, and Esc in the paste box
        d->closed = true;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

bool register_dialog_class() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = dialog_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = SETTINGS_DIALOG_CLASS;
    return RegisterClassExW(&window_class) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void open_settings_dialog(MainWindow& w) {
    // Asked again while it is open (from the notification area's menu): the one there comes
    // to the front.
    if (w.settings_dialog) {
        SetForegroundWindow(w.settings_dialog);
        return;
    }
    if (!register_dialog_class()) return;
    SettingsDialog d(w);
    d.dpi = w.dpi;
    d.user_id_text = control_text(w.user_id_entry);
    d.before = open_settings_form();
    const std::wstring title = utf8_to_utf16(SETTINGS_TITLE);
    if (!CreateWindowExW(DIALOG_EX_STYLE, SETTINGS_DIALOG_CLASS, title.c_str(), DIALOG_STYLE, 0, 0, 0, 0, w.hwnd,
                         nullptr, GetModuleHandleW(nullptr), &d))
        return;
    size_dialog(d, 0, 0);
    centre_over_owner(d.hwnd, w.hwnd);
    w.settings_dialog = d.hwnd;
    run_modal(d.hwnd, w.hwnd, settings_item(d, ID_SETTINGS_FOLDER_ENTRY), d.closed);
    w.settings_dialog = nullptr;
    DeleteObject(d.font);
}

}  // namespace

void on_settings(MainWindow& w) {
    // Without config.yaml the line of why a crawl would not start comes first; the dialog
    // opens either way, to make the file.
    static_cast<void>(log_missing_config(&w.log_view));
    open_settings_dialog(w);
}

bool settings_instead_of_press(MainWindow& w) {
    if (!log_missing_config(&w.log_view)) return false;
    open_settings_dialog(w);
    return true;
}
