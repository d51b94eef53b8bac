#include "win32gui/follow_panel_win32.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "follow/follow_file.h"
#include "follow/followed.h"
#include "window/followed_rows_loader.h"
#include "runlog/runlog.h"
#include "util/wide_text_win32.h"
#include "win32gui/auto_sync_win32.h"
#include "win32gui/layout.h"
#include "win32gui/main_window_win32.h"
#include "win32gui/settings_dialog_win32.h"
#include "window/follow_presses.h"
#include "window/follow_texts.h"

namespace {

enum Column : int { NAME, ID, LAST_SYNC };

void add_column(HWND list, int column, std::string_view title) {
    std::wstring text = utf8_to_utf16(title);
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_SUBITEM;
    c.pszText = text.data();
    c.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
}

void set_cell(HWND list, int row, int column, const std::string& utf8) {
    std::wstring text = utf8_to_utf16(utf8);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::string cell_text(HWND list, int row, int column) {
    std::wstring text(64, L'\0');
    for (;;) {
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        const auto length = static_cast<std::size_t>(
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        // A text that filled the buffer may have been cut: again with room to spare.
        if (length + 1 < text.size()) {
            text.resize(length);
            return utf16_to_utf8(text);
        }
        text.resize(text.size() * 2);
    }
}

int selected_row(const MainWindow& w) {
    return static_cast<int>(SendMessageW(w.follow_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::optional<std::string> selected_id(const MainWindow& w) {
    const int row = selected_row(w);
    if (row < 0) return std::nullopt;
    return cell_text(w.follow_list, row, ID);
}

void select_row(HWND list, int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// 取消关注 takes input while a row is selected. A button that loses it while it has the focus
// hands the focus to the list, so that the keyboard keeps a place to act.
void enable_unfollow(MainWindow& w) {
    const bool selected = selected_row(w) >= 0;
    if (!selected && GetFocus() == w.unfollow_btn) SetFocus(w.follow_list);
    EnableWindow(w.unfollow_btn, selected);
}

int string_width(HWND list, const std::wstring& text) {
    return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// Each column's title and widest cell, measured in the list's font.
std::vector<ColumnTexts> column_texts(HWND list) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<ColumnTexts> texts;
    for (int column = 0; column < columns; ++column) {
        std::wstring title(64, L'\0');
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT;
        c.pszText = title.data();
        c.cchTextMax = static_cast<int>(title.size());
        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
        title.resize(std::wcslen(title.c_str()));
        ColumnTexts t{string_width(list, title), 0};
        for (int row = 0; row < rows; ++row)
            t.widest_cell = std::max(t.widest_cell, string_width(list, utf8_to_utf16(cell_text(list, row, column))));
        texts.push_back(t);
    }
    return texts;
}

// The width the columns share: the list's inside, less a vertical scroll bar when it has one.
int list_room(HWND list) {
    RECT client{};
    GetClientRect(list, &client);
    return client.right;
}

// The rows read for the newest reload, on the window's thread.
void show_follow_rows(MainWindow& w, const FollowedRows& rows) {
    const std::optional<std::string> selected = selected_id(w);
    SendMessageW(w.follow_list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(w.follow_list, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (const FollowedRow& followed : rows.rows) {
        const FollowedCells cells = followed_cells(followed);
        std::wstring name = utf8_to_utf16(cells.name);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = name.data();
        row = static_cast<int>(SendMessageW(w.follow_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        set_cell(w.follow_list, row, ID, cells.id);
        set_cell(w.follow_list, row, LAST_SYNC, cells.last_sync);
        if (selected && *selected == cells.id) select_row(w.follow_list, row);
        ++row;
    }
    fit_follow_columns(w);
    SendMessageW(w.follow_list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(w.follow_list, nullptr, TRUE);
    enable_unfollow(w);
    if (std::exchange(w.report_follow_error, false) && rows.error) log_info(*rows.error, &w.log_view);
    auto_sync_rows_shown(w, rows);
}

}  // namespace

void create_follow_panel(MainWindow& w) {
    w.follow_file = follow_file_path();
    w.follow_list = create_child(w, WC_LISTVIEWW, "", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                 ID_FOLLOW_LIST, WS_EX_CLIENTEDGE);
    SendMessageW(w.follow_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    add_column(w.follow_list, NAME, FOLLOW_NAME_COLUMN);
    add_column(w.follow_list, ID, FOLLOW_ID_COLUMN);
    add_column(w.follow_list, LAST_SYNC, FOLLOW_LAST_SYNC_COLUMN);

    w.follow_name_entry =
        create_child(w, L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, ID_FOLLOW_NAME_ENTRY, WS_EX_CLIENTEDGE);
    // The hint stays while the entry is empty, also when it has the focus.
    const std::wstring placeholder = utf8_to_utf16(FOLLOW_NAME_PLACEHOLDER);
    SendMessageW(w.follow_name_entry, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(placeholder.c_str()));
    w.follow_btn = create_child(w, L"BUTTON", FOLLOW_TEXT, WS_TABSTOP | BS_PUSHBUTTON, ID_FOLLOW_BTN);
    w.unfollow_btn = create_child(w, L"BUTTON", UNFOLLOW_TEXT, WS_TABSTOP | BS_PUSHBUTTON, ID_UNFOLLOW_BTN);
    w.sync_all_btn = create_child(w, L"BUTTON", SYNC_ALL_TEXT, WS_TABSTOP | BS_PUSHBUTTON, ID_SYNC_ALL_BTN);
    EnableWindow(w.unfollow_btn, FALSE);
    w.follow_rows = std::make_unique<FollowedRowsLoader>(
        w.follow_file, [&w](std::function<void()> task) { w.queue.post(std::move(task)); },
        [&w](FollowedRows rows) { show_follow_rows(w, rows); });
    reload_follow_list(w);
}

void reload_follow_list(MainWindow& w, bool report_error) {
    w.report_follow_error = w.report_follow_error || report_error;
    w.follow_rows->request();
}

void fit_follow_columns(MainWindow& w) {
    const std::vector<int> widths = column_widths(column_texts(w.follow_list), list_room(w.follow_list),
                                                  static_cast<int>(w.dpi));
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        SendMessageW(w.follow_list, LVM_SETCOLUMNWIDTH, column, widths[static_cast<std::size_t>(column)]);
}

void fill_last_follow_column(MainWindow& w) {
    const std::vector<ColumnTexts> texts = column_texts(w.follow_list);
    int room = list_room(w.follow_list);
    for (int column = 0; column < LAST_SYNC; ++column)
        room -= static_cast<int>(SendMessageW(w.follow_list, LVM_GETCOLUMNWIDTH, column, 0));
    const std::vector<int> width = column_widths(std::span(texts).last(1), room, static_cast<int>(w.dpi));
    SendMessageW(w.follow_list, LVM_SETCOLUMNWIDTH, LAST_SYNC, width.front());
}

void on_follow(MainWindow& w) {
    if (!press_follow(w.follow_file, control_text(w.user_id_entry), control_text(w.follow_name_entry), &w.log_view))
        return;
    SetWindowTextW(w.follow_name_entry, L"");
    reload_follow_list(w, true);
}

void on_unfollow(MainWindow& w) {
    const auto id = selected_id(w);
    if (!id) return;
    press_unfollow(w.follow_file, *id, &w.log_view);
    // Shown afresh also when the file did not list the id any more: the row goes.
    reload_follow_list(w, true);
}

void on_sync_all(MainWindow& w) {
    if (settings_instead_of_press(w)) return;
    const CrawlChoices choices = current_choices(w);
    SyncAllPress press = read_sync_all_press(w.follow_file, choices.sync, choices.jobs, &w.log_view);
    start_crawl(w, std::move(press.options), std::move(press.job));
}

void on_follow_list_notify(MainWindow& w, const NMHDR& header) {
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if (change.uChanged & LVIF_STATE) enable_unfollow(w);
    } else if (header.code == NM_DBLCLK) {
        const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
        if (click.iItem < 0) return;
        const std::wstring id = utf8_to_utf16(cell_text(w.follow_list, click.iItem, ID));
        SetWindowTextW(w.user_id_entry, id.c_str());
    }
}
