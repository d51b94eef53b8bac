/*
 * Starts the automatic runs of the followed list and shows when the next one is due. Each event
 * ends in auto_sync_tick(), which gathers the window's state, asks decide_auto_sync() and acts on
 * the answer. The state in w.auto_sync has no lock, so all of this belongs on the window's thread.
 */
#include "win32gui/auto_sync_win32.h"

#include <utility>

#include "follow/followed.h"
#include "runlog/runlog.h"
#include "win32gui/main_window_win32.h"
#include "win32gui/unattended_line_win32.h"
#include "window/auto_sync_run.h"
#include "window/auto_sync_setting.h"
#include "window/followed_rows_loader.h"

namespace {

void auto_sync_ended(MainWindow& w, const std::optional<std::string>& notice) {
    w.auto_sync.running = false;
    if (notice) notify(w, *notice);
    auto_sync_tick(w);
}

void start_auto_sync(MainWindow& w, int hours) {
    // Start time and running flag are set before the crawl starts, so a tick that comes in between
    // already sees this run.
    w.auto_sync.last_start = w.auto_sync.clock.now();
    w.auto_sync.running = true;
    AutoSyncStart start = read_auto_sync_start(
        w.follow_file, hours, current_choices(w).jobs, &w.log_view, [&w](std::optional<std::string> notice) {
            // Posted to the window's queue instead of run inside the callback, because
            // auto_sync_ended() changes window state.
            w.queue.post([&w, notice = std::move(notice)] { auto_sync_ended(w, notice); });
        });
    start_crawl(w, std::move(start.options), std::move(start.job));
}

}  // namespace

void auto_sync_rows_shown(MainWindow& w, const FollowedRows& rows) {
    // Only the first rows count; later refreshes of the list leave newest_sync as it was.
    if (w.auto_sync.rows_read) return;
    w.auto_sync.rows_read = true;
    w.auto_sync.newest_sync = newest_last_sync(rows.rows);
    auto_sync_tick(w);
}

void auto_sync_tick(MainWindow& w) {
    // Before the list was read its newest sync is not known.
    if (!w.auto_sync.rows_read) return;
    Win32AutoSync& a = w.auto_sync;
    AutoSyncInputs in;
    in.hours = auto_sync_hours(w);
    in.last_auto_start = a.last_start;
    in.newest_last_sync = a.newest_sync;
    in.now = a.clock.now();
    in.auto_running = a.running;
    // The automatic run is itself in the registry, so it is taken off: with it running, a count of
    // 1 means no crawl by hand and 2 means one.
    in.hand_crawl_running = w.registry->running() > (a.running ? 1 : 0);
    const AutoSyncDecision decision = decide_auto_sync(in);
    if (decision.run_now) start_auto_sync(w, in.hours);
    w.status_bar.show_next_sync(decision.next ? next_auto_sync_text(*decision.next) : std::string());
}

void on_auto_sync_choice(MainWindow& w) {
    enable_hours_box(w);
    const int hours = auto_sync_hours(w);
    if (hours != w.auto_sync.saved_hours) {
        w.auto_sync.saved_hours = hours;
        if (auto warning = save_auto_sync_hours(hours)) log_info(*warning, &w.log_view);
    }
    auto_sync_tick(w);
}

void notify(MainWindow& w, const std::string& text) {
    w.tray.show_balloon(text);
    if (w.notice) w.notice(text);
}
