#include "win32gui/modal_win32.h"

#include <algorithm>

void centre_over_owner(HWND window, HWND owner) {
    RECT own{}, over{};
    GetWindowRect(window, &own);
    GetWindowRect(owner, &over);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    const int x = std::max(work.left, std::min(over.left + (over.right - over.left - width) / 2, work.right - width));
    const int y = std::max(work.top, std::min(over.top + (over.bottom - over.top - height) / 2, work.bottom - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void run_modal(HWND window, HWND owner, HWND focus, const bool& closed) {
    const HWND had_focus = GetFocus();
    EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    SetFocus(focus);
    MSG message;
    while (!closed) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The owner takes input again before the window goes, so that it is the one activated.
    EnableWindow(owner, TRUE);
    DestroyWindow(window);
    if (IsWindow(had_focus)) SetFocus(had_focus);
}
