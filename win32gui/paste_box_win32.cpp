#include "win32gui/paste_box_win32.h"

#include <commctrl.h>

#include <string>

#include "util/wide_text_win32.h"

namespace {

constexpr UINT_PTR PASTE_BOX_SUBCLASS = 1;

struct Hint {
    std::wstring text;
    bool drawn = false;  // the system shows no cue banner in the box: the hint is drawn over it
    bool empty = true;   // as the box was when last drawn
};

// A Tab pressed in the box, without Ctrl: the dialog's, to move the focus.
bool is_plain_tab(LPARAM message) {
    const auto* m = reinterpret_cast<const MSG*>(message);
    return m && m->message == WM_KEYDOWN && m->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0;
}

// The messages after which the edit's text may have become empty, or stopped being so.
bool may_change_text(UINT message) {
    switch (message) {
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case EM_UNDO:
        return true;
    default:
        return false;
    }
}

// The hint in the edit's text rectangle, in its font, in the colour of text that is not there.
void draw_hint(HWND edit, const Hint& hint) {
    const HDC dc = GetDC(edit);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
    const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT area{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, hint.text.c_str(), static_cast<int>(hint.text.size()), &area,
              DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    if (old) SelectObject(dc, old);
    ReleaseDC(edit, dc);
}

LRESULT CALLBACK paste_box_proc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
    auto* hint = reinterpret_cast<Hint*>(data);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(edit, paste_box_proc, PASTE_BOX_SUBCLASS);
        delete hint;
        return DefSubclassProc(edit, message, wparam, lparam);
    }
    LRESULT result = DefSubclassProc(edit, message, wparam, lparam);
    // A multi-line edit asks for every key, Tab too, which would hold the keyboard in it.
    if (message == WM_GETDLGCODE && is_plain_tab(lparam)) result &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
    if (!hint->drawn) return result;
    if (message == WM_PAINT) {
        if (GetWindowTextLengthW(edit) == 0) draw_hint(edit, *hint);
    } else if (may_change_text(message)) {
        // The edit repaints only what it changed: the whole of it, when the hint comes or goes.
        const bool empty = GetWindowTextLengthW(edit) == 0;
        if (empty != hint->empty) InvalidateRect(edit, nullptr, TRUE);
        hint->empty = empty;
    }
    return result;
}

}  // namespace

void make_paste_box(HWND edit, std::string_view text) {
    auto* hint = new Hint{utf8_to_utf16(text)};
    hint->drawn = !SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(hint->text.c_str()));
    hint->empty = GetWindowTextLengthW(edit) == 0;
    if (!SetWindowSubclass(edit, paste_box_proc, PASTE_BOX_SUBCLASS, reinterpret_cast<DWORD_PTR>(hint))) delete hint;
}
