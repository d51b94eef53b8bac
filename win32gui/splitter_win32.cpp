#include "win32gui/splitter_win32.h"

#include <windowsx.h>

#include "win32gui/main_window_win32.h"

namespace {

bool over_bar(const MainWindow& w, POINT p) {
    const Rect& bar = w.layout.splitter;
    return bar.width > 0 && p.x >= bar.x && p.x < bar.right() && p.y >= bar.y && p.y < bar.bottom();
}

POINT client_point(LPARAM lparam) { return {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

// The bar to where the pointer is now (in `lparam`), less where the drag took hold of it.
void move_bar(MainWindow& w, LPARAM lparam) {
    const int bar_x = client_point(lparam).x - w.splitter_grab;
    w.follow_width = w.layout.follow_list.right() - (bar_x + w.layout.splitter.width);
    apply_layout(w);
    // Held to the limits at once, so that dragging back from beyond one moves the bar at once.
    w.follow_width = w.layout.follow_list.width;
}

}  // namespace

bool splitter_message(MainWindow& w, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SETCURSOR: {
        // The bar is the main window's own client area between two children.
        if (reinterpret_cast<HWND>(wparam) != w.hwnd || LOWORD(lparam) != HTCLIENT) return false;
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(w.hwnd, &p);
        if (!over_bar(w, p)) return false;
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32644)));  // IDC_SIZEWE
        return true;
    }
    case WM_LBUTTONDOWN: {
        const POINT p = client_point(lparam);
        if (!over_bar(w, p)) return false;
        w.dragging_splitter = true;
        w.splitter_grab = p.x - w.layout.splitter.x;
        SetCapture(w.hwnd);
        return true;
    }
    case WM_MOUSEMOVE:
        if (!w.dragging_splitter) return false;
        move_bar(w, lparam);
        return true;
    case WM_LBUTTONUP:
        // The bar ends where the button was let go, also when the last moves were merged away.
        if (!w.dragging_splitter) return false;
        move_bar(w, lparam);
        ReleaseCapture();
        return true;
    case WM_CAPTURECHANGED:
        w.dragging_splitter = false;
        return false;
    default:
        return false;
    }
}
