/*
 * Creates the main window's controls, gives them fonts and tips, and moves them to their places.
 * create_controls() comes first, then apply_fonts(), since measure_layout() measures the texts in
 * the window's current font; apply_layout() turns those measures into rectangles through
 * compute_layout() and moves each control. After a change of DPI the fonts must be renewed before
 * the layout is computed again, or the widths would belong to the old font.
 */
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "util/wide_text_win32.h"
#include "win32gui/dpi_win32.h"
#include "win32gui/follow_panel_win32.h"
#include "win32gui/layout.h"
#include "win32gui/main_window_win32.h"
#include "win32gui/unattended_line_win32.h"
#include "window/auto_sync_setting.h"
#include "window/crawl_choices.h"
#include "window/follow_texts.h"
#include "window/settings_form.h"
#include "window/window_texts.h"

namespace {

// Controls start at zero size in the corner and stay invisible in effect until apply_layout()
// places them. For a child window the menu parameter of CreateWindowExW carries the control's id,
// hence the cast. The main window must already exist as parent.
HWND child(MainWindow& w, const wchar_t* cls, std::string_view text, DWORD style, int id, DWORD ex_style = 0) {
    const std::wstring wide = utf8_to_utf16(text);
    return CreateWindowExW(ex_style, cls, wide.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, w.hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void place(HWND control, const Rect& r) { MoveWindow(control, r.x, r.y, r.width, r.height, TRUE); }

// The tool of `control` in the window's tooltip, with `text`.
TOOLINFOW tool_of(const MainWindow& w, HWND control, std::wstring& text) {
    // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch the
    // control's mouse messages itself, so the message loop need not relay them. The result points
    // into `text`, which must therefore live until the message that uses the tool has been sent.
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = w.hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    return tool;
}

}  // namespace

HWND create_child(MainWindow& w, const wchar_t* cls, std::string_view text, DWORD style, int id, DWORD ex_style) {
    return child(w, cls, text, style, id, ex_style);
}

void add_tip(const MainWindow& w, HWND control, std::string_view text) {
    std::wstring wide = utf8_to_utf16(text);
    const TOOLINFOW tool = tool_of(w, control, wide);
    SendMessageW(w.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The tooltip finds the tool by its window and control handle, so the control must have been
// through add_tip() before; a control without a tool gets no tip from this call.
void set_tip(const MainWindow& w, HWND control, std::string_view text) {
    std::wstring wide = utf8_to_utf16(text);
    const TOOLINFOW tool = tool_of(w, control, wide);
    SendMessageW(w.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The buffer has one place more than the length for the terminating null, and is then cut to the
// count really copied. For "abc" that is a buffer of 4, a return of 3 and a string of 3; an empty
// control gives an empty string.
std::string control_text(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    return utf16_to_utf8(text);
}

// Created in the row's order, which is also the order Tab follows: the row, the choices, the
// unattended line, the log view, and last the followed-creators list.
void create_controls(MainWindow& w) {
    // The tips of the controls that have one are added as the controls are made.
    w.tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, w.hwnd, nullptr,
                                GetModuleHandleW(nullptr), nullptr);

    w.user_id_label = child(w, L"STATIC", USER_ID_LABEL, SS_LEFT, ID_USER_ID_LABEL);
    w.user_id_entry = child(w, L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, ID_USER_ID_ENTRY, WS_EX_CLIENTEDGE);
    w.max_pages_label = child(w, L"STATIC", MAX_PAGES_LABEL, SS_LEFT, ID_MAX_PAGES_LABEL);
    w.max_pages_entry = child(w, L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, ID_MAX_PAGES_ENTRY, WS_EX_CLIENTEDGE);
    w.start_btn = child(w, L"BUTTON", START_TEXT, WS_TABSTOP | BS_PUSHBUTTON, ID_START_BTN);
    w.stop_btn = child(w, L"BUTTON", STOP_TEXT, WS_TABSTOP | BS_PUSHBUTTON, ID_STOP_BTN);

    // The choices for the next press start from config.yaml.
    const CrawlChoices choices = initial_crawl_choices();
    w.sync_check = child(w, L"BUTTON", SYNC_TEXT, WS_TABSTOP | BS_AUTOCHECKBOX, ID_SYNC_CHECK);
    SendMessageW(w.sync_check, BM_SETCHECK, choices.sync ? BST_CHECKED : BST_UNCHECKED, 0);
    w.jobs_label = child(w, L"STATIC", JOBS_LABEL, SS_LEFT, ID_JOBS_LABEL);
    w.jobs_box = child(w, L"EDIT", "", WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, ID_JOBS_BOX, WS_EX_CLIENTEDGE);
    w.jobs_spin = child(w, UPDOWN_CLASSW, "",
                        UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, ID_JOBS_SPIN);
    // The buddy is set before the position, because with UDS_SETBUDDYINT setting the position also
    // writes the number into the box. The range comes before it too: a position outside the range
    // in force is clamped, and the control's default range is not MIN_JOBS to MAX_JOBS.
    SendMessageW(w.jobs_spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(w.jobs_box), 0);
    SendMessageW(w.jobs_spin, UDM_SETRANGE32, MIN_JOBS, MAX_JOBS);
    SendMessageW(w.jobs_spin, UDM_SETPOS32, 0, choices.jobs);
    w.open_dir_btn = child(w, L"BUTTON", OPEN_DIR_TEXT, WS_TABSTOP | BS_PUSHBUTTON, ID_OPEN_DIR_BTN);
    w.settings_btn = child(w, L"BUTTON", SETTINGS_TEXT, WS_TABSTOP | BS_PUSHBUTTON, ID_SETTINGS_BTN);

    // What config.yaml holds already is not saved again as the line shows it.
    w.auto_sync.saved_hours = choices.auto_sync_hours;
    create_unattended_line(w, choices.auto_sync_hours);

    w.log_edit = create_log_edit(w.hwnd, ID_LOG_VIEW);
    // The view gets its edit control here, so lines meant for the window's log have somewhere to
    // go once this has run.
    w.log_view.attach(w.log_edit);
    create_follow_panel(w);
    w.status_bar.create(w.hwnd, ID_STATUS_BAR);

    // The save folder's full path shows over 打开保存目录.
    add_tip(w, w.open_dir_btn, "");
    // Must follow create_follow_panel(), which makes this entry; the tool is identified by the
    // entry's handle.
    add_tip(w, w.follow_name_entry, FOLLOW_NAME_TIP);

    // Nothing runs yet that could be stopped, so the stop button starts disabled.
    EnableWindow(w.stop_btn, FALSE);
    EnableWindow(w.open_dir_btn, FALSE);
}

void apply_fonts(MainWindow& w) {
    // The old fonts are kept until every control has been given the new one. WM_SETFONT does not
    // hand ownership to the control, so a font deleted earlier would still be in use for drawing.
    // On the first call both are null and nothing is deleted.
    const HFONT old_ui = w.ui_font;
    const HFONT old_log = w.log_font;
    w.ui_font = create_ui_font(w.dpi);
    w.log_font = create_log_font(w.dpi);
    for (HWND control : {w.user_id_label, w.user_id_entry, w.max_pages_label, w.max_pages_entry, w.start_btn,
                         w.stop_btn, w.sync_check, w.jobs_label, w.jobs_box, w.open_dir_btn, w.settings_btn, w.tooltip,
                         w.follow_list, w.follow_name_entry, w.follow_btn, w.unfollow_btn, w.sync_all_btn}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(w.ui_font), TRUE);
    }
    for (HWND control : {w.auto_sync_check, w.every_label, w.hours_box, w.hours_label, w.autostart_check})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(w.ui_font), TRUE);
    SendMessageW(w.log_edit, WM_SETFONT, reinterpret_cast<WPARAM>(w.log_font), TRUE);
    fit_follow_columns(w);
    if (old_ui) DeleteObject(old_ui);
    if (old_log) DeleteObject(old_log);
}

LayoutInput measure_layout(const MainWindow& w, Rect area) {
    // Text widths are taken in pixels with the same UI font the controls draw with, so labels and
    // buttons can be sized to their texts in the current DPI. Nothing is moved here, which lets
    // least_client_size() use the same measures.
    LayoutInput in;
    in.dpi = static_cast<int>(w.dpi);
    in.area = area;
    const HDC dc = GetDC(w.hwnd);
    const HGDIOBJ old = SelectObject(dc, w.ui_font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    in.text_height = metrics.tmHeight;
    in.avg_char_width = average_latin_width(dc);
    in.user_id_label = text_width(dc, USER_ID_LABEL);
    in.max_pages_label = text_width(dc, MAX_PAGES_LABEL);
    in.start_text = text_width(dc, START_TEXT);
    in.stop_text = text_width(dc, STOP_TEXT);
    in.sync_text = text_width(dc, SYNC_TEXT);
    in.jobs_label = text_width(dc, JOBS_LABEL);
    in.settings_text = text_width(dc, SETTINGS_TEXT);
    in.open_dir_text = text_width(dc, OPEN_DIR_TEXT);
    in.auto_sync_text = text_width(dc, AUTO_SYNC_TEXT);
    in.every_text = text_width(dc, AUTO_SYNC_EVERY_TEXT);
    in.hours_text = text_width(dc, AUTO_SYNC_HOURS_TEXT);
    in.autostart_text = text_width(dc, AUTOSTART_TEXT);
    in.follow_text = text_width(dc, FOLLOW_TEXT);
    in.unfollow_text = text_width(dc, UNFOLLOW_TEXT);
    in.sync_all_text = text_width(dc, SYNC_ALL_TEXT);
    // The former font goes back before the device context is released; a font still selected into
    // one could not be deleted properly by the next apply_fonts().
    SelectObject(dc, old);
    ReleaseDC(w.hwnd, dc);
    in.check_width = metric_for_dpi(SM_CXMENUCHECK, w.dpi);
    in.spin_width = metric_for_dpi(SM_CXVSCROLL, w.dpi);
    in.follow_width = w.follow_width;
    return in;
}

SIZE least_client_size(const MainWindow& w) {
    // Only the least sizes are read from this layout, so an empty area will do. The status bar is
    // not part of the computed layout, and its height is added: a least height of 400 with a bar
    // of 22 gives 422.
    const WindowLayout layout = compute_layout(measure_layout(w, {}));
    return {layout.least_width, layout.least_height + w.status_bar.height()};
}

void apply_layout(MainWindow& w) {
    // The bar is laid out first because its height is subtracted from the client area below. If
    // the client is lower than the bar, say 15 against 22, the height left is held at 0 instead of
    // -7.
    w.status_bar.layout(w.ui_font, w.dpi);

    RECT client{};
    GetClientRect(w.hwnd, &client);
    const LayoutInput in =
        measure_layout(w, {0, 0, client.right, std::max(0, static_cast<int>(client.bottom) - w.status_bar.height())});
    const WindowLayout layout = compute_layout(in);
    place(w.user_id_label, layout.user_id_label);
    place(w.user_id_entry, layout.user_id_entry);
    place(w.max_pages_label, layout.max_pages_label);
    place(w.max_pages_entry, layout.max_pages_entry);
    place(w.start_btn, layout.start_btn);
    place(w.stop_btn, layout.stop_btn);
    place(w.sync_check, layout.sync_check);
    place(w.jobs_label, layout.jobs_label);
    // This gives the box its full width again. Attaching right-aligned arrows narrows their box to
    // make room for them, so the buddy has to be set after the move, not before.
    place(w.jobs_box, layout.jobs_box);
    // The arrows take their place at the number box's right edge again.
    SendMessageW(w.jobs_spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(w.jobs_box), 0);
    place(w.settings_btn, layout.settings_btn);
    place(w.open_dir_btn, layout.open_dir_btn);
    place(w.auto_sync_check, layout.auto_sync_check);
    place(w.every_label, layout.every_label);
    place(w.hours_box, layout.hours_box);
    SendMessageW(w.hours_spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(w.hours_box), 0);
    place(w.hours_label, layout.hours_label);
    place(w.autostart_check, layout.autostart_check);
    place(w.log_edit, layout.log_view);
    place(w.follow_list, layout.follow_list);
    place(w.follow_name_entry, layout.follow_name_entry);
    place(w.follow_btn, layout.follow_btn);
    place(w.unfollow_btn, layout.unfollow_btn);
    place(w.sync_all_btn, layout.sync_all_btn);
    // Comes after the list has its new size, since the last column takes its width from what the
    // list has left.
    fill_last_follow_column(w);
    w.layout = layout;
}
