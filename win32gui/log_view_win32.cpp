#include "win32gui/log_view_win32.h"

#include <commctrl.h>

#include "util/wide_text_win32.h"
#include "win32gui/ui_queue.h"

namespace {

// The edit control ends its lines with "\r\n"; a message's own line ends become the same.
std::wstring control_text(const std::string& line) {
    std::wstring text = utf8_to_utf16(line);
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

// A multi-line edit control keeps Tab for itself; the view, which takes no typing, lets it
// move the focus on to the control after it (and Shift+Tab back), as every other control does.
LRESULT CALLBACK pass_tab_on(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    const LRESULT code = DefSubclassProc(edit, message, wparam, lparam);
    if (message != WM_GETDLGCODE) return code;
    const auto* key = reinterpret_cast<const MSG*>(lparam);
    if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB) return code & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    return code;
}

}  // namespace

HWND create_log_edit(HWND parent, int id) {
    const HWND edit = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_NOHIDESEL,
        0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    if (!edit) return edit;
    // The view is never cleared: no limit but the control's own.
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    SetWindowSubclass(edit, pass_tab_on, 0, 0);
    return edit;
}

void Win32LogView::attach(HWND edit) { edit_ = edit; }

void Win32LogView::append_line(std::string line) {
    queue_.post([this, line = std::move(line)] { add_line(line); });
}

void Win32LogView::show_progress(std::uint64_t progress_id, std::string line) {
    queue_.post_keyed(progress_id, [this, progress_id, line = std::move(line)] { set_progress(progress_id, line); });
}

void Win32LogView::add_line(const std::string& line) {
    const std::wstring text = control_text(line);
    apply(lines_.append(text.size()), text);
}

void Win32LogView::set_progress(std::uint64_t progress_id, const std::string& line) {
    const std::wstring text = control_text(line);
    apply(lines_.show_progress(progress_id, text.size()), text);
}

// Programmatic replacement ignores the control's read-only flag: the user can never type into
// the view, yet the program can always write to it. The view then follows its end.
void Win32LogView::apply(const EditLines::Change& change, const std::wstring& text) {
    if (!edit_) return;
    const std::wstring replacement = change.line_end_first ? L"\r\n" + text : text;
    SendMessageW(edit_, EM_SETSEL, change.start, change.end);
    SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(replacement.c_str()));
    const auto end = static_cast<WPARAM>(lines_.size());
    SendMessageW(edit_, EM_SETSEL, end, end);
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
    SendMessageW(edit_, WM_VSCROLL, SB_BOTTOM, 0);
}
