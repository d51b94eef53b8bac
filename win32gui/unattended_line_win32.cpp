#include "win32gui/unattended_line_win32.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "config/run_keys.h"
#include "win32gui/main_window_win32.h"
#include "window/auto_sync_setting.h"

namespace {

bool checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void show_autostart(MainWindow& w, AutostartState state) {
    const WPARAM check = state == AutostartState::Current ? BST_CHECKED
                         : state == AutostartState::Stale ? BST_INDETERMINATE
                                                          : BST_UNCHECKED;
    SendMessageW(w.autostart_check, BM_SETCHECK, check, 0);
    set_tip(w, w.autostart_check, state == AutostartState::Stale ? AUTOSTART_STALE_TIP : "");
}

}  // namespace

void create_unattended_line(MainWindow& w, int hours) {
    w.auto_sync_check = create_child(w, L"BUTTON", AUTO_SYNC_TEXT, WS_TABSTOP | BS_AUTOCHECKBOX, ID_AUTO_SYNC_CHECK);
    SendMessageW(w.auto_sync_check, BM_SETCHECK, hours > 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    w.every_label = create_child(w, L"STATIC", AUTO_SYNC_EVERY_TEXT, SS_LEFT, ID_EVERY_LABEL);
    w.hours_box = create_child(w, L"EDIT", "", WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, ID_HOURS_BOX, WS_EX_CLIENTEDGE);
    w.hours_spin = create_child(w, UPDOWN_CLASSW, "",
                                UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, ID_HOURS_SPIN);
    SendMessageW(w.hours_spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(w.hours_box), 0);
    SendMessageW(w.hours_spin, UDM_SETRANGE32, 1, MAX_AUTO_SYNC_HOURS);
    SendMessageW(w.hours_spin, UDM_SETPOS32, 0, hours > 0 ? hours : DEFAULT_AUTO_SYNC_HOURS);
    w.hours_label = create_child(w, L"STATIC", AUTO_SYNC_HOURS_TEXT, SS_LEFT, ID_HOURS_LABEL);
    // Three states, set by the window alone: a click means "this program, with the session"
    // unless the box was checked.
    w.autostart_check = create_child(w, L"BUTTON", AUTOSTART_TEXT, WS_TABSTOP | BS_3STATE, ID_AUTOSTART_CHECK);
    add_tip(w, w.autostart_check, "");
    show_autostart(w, read_autostart(w.program));
    enable_hours_box(w);
}

int auto_sync_hours(const MainWindow& w) {
    if (!checked(w.auto_sync_check)) return 0;
    // The number box holds what the user typed; what counts is the nearest number in range.
    BOOL failed = FALSE;
    const auto hours = static_cast<int>(SendMessageW(w.hours_spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    return std::clamp(hours, 1, MAX_AUTO_SYNC_HOURS);
}

void enable_hours_box(MainWindow& w) {
    const BOOL on = checked(w.auto_sync_check);
    EnableWindow(w.hours_box, on);
    EnableWindow(w.hours_spin, on);
}

void on_autostart_click(MainWindow& w) {
    // The box is not changed by the click itself: a checked one asks for no entry, an empty
    // or a half-checked one for this program's.
    const bool want = SendMessageW(w.autostart_check, BM_GETCHECK, 0, 0) != BST_CHECKED;
    show_autostart(w, change_autostart(w.program, want, &w.log_view));
}
