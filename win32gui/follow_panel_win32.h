#pragma once

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>

struct MainWindow;

// The followed-creators list beside the log view, as the Win32 window draws it: a list view in
// report view with one row per creator of follow.txt (name, id, last clean sync), an entry for
// an optional name, and the buttons 关注, 取消关注 and 同步全部. What the rows show and what the
// buttons do is the same in both windows (window/follow_presses.h).

// Made after the log view, so that Tab reaches them after it, in this order; the rows are
// asked for at once.
void create_follow_panel(MainWindow& window);

// Reads the file afresh on the loader's thread (every listed creator's archive may be held by
// a crawl for a while) and shows it when read; the selected creator stays selected while it is
// still listed. Returns at once. `report_error`: the error line of the rows to come (the file
// cannot be read, the list is then empty) is logged.
void reload_follow_list(MainWindow& window, bool report_error = false);

// The columns fitted to their titles and their texts, measured in the list's font, and the
// last one to the width the others leave, after the rows or the font changed; after the
// list's size changed only the last one, so that a column the user widened stays so.
void fit_follow_columns(MainWindow& window);
void fill_last_follow_column(MainWindow& window);

// The buttons' actions.
void on_follow(MainWindow& window);
void on_unfollow(MainWindow& window);
void on_sync_all(MainWindow& window);

// The list's notifications: a changed selection enables 取消关注, a double click on a row puts
// its id into the user-id entry.
void on_follow_list_notify(MainWindow& window, const NMHDR& header);
