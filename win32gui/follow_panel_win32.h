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

// Made after the log view, so that Tab reaches them after it, in this order; the rows are read
// from the file at once.
void create_follow_panel(MainWindow& window);

// Reads the file afresh and shows it; the selected creator stays selected while it is still
// listed. The error line when the file cannot be read (the list is then empty).
std::optional<std::string> reload_follow_list(MainWindow& window);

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
