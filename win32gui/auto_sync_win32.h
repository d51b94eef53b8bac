#pragma once

#include <optional>
#include <string>

#include "window/auto_sync_schedule.h"

struct FollowedRows;
struct MainWindow;

// The Win32 window's automatic runs of the followed list, planned by the rule both windows
// share (window/auto_sync_schedule.h) and started as both start them (window/auto_sync_run.h).
// Lives on the window's thread.
struct Win32AutoSync {
    AutoSyncClock clock;                      // the time the runs are planned by
    std::optional<WallTime> last_start;       // the last automatic run's start
    std::optional<WallTime> newest_sync;      // the list's newest clean sync, as the window opened
    bool rows_read = false;                   // the list's first rows have arrived
    bool running = false;                     // an automatic run that has not ended
    int saved_hours = 0;                      // the period as config.yaml last got it
    bool told_hidden = false;                 // the balloon about × hiding the window was shown
};

// The list's rows as they are shown; the first ones, right after the window opened, let the
// automatic runs begin.
void auto_sync_rows_shown(MainWindow& window, const FollowedRows& rows);

// Asks the rule now and starts a run that is due; shows the next run in the status bar. The
// window asks on every tick of its timer, after every crawl that ends and every change of the
// choice.
void auto_sync_tick(MainWindow& window);

// 自动同步 or its hours changed: the period is saved to config.yaml when it differs from what
// was saved, and the rule asked again.
void on_auto_sync_choice(MainWindow& window);

// A notice (an automatic run's outcome, the window hidden to the notification area) as the
// icon's balloon, and to the window's notice seam when it has one.
void notify(MainWindow& window, const std::string& text);
