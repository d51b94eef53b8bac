#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "follow/followed.h"

// When the window syncs the followed list on its own: the rule, free of any timer, and the
// clock it reads. Both windows ask decide_auto_sync on every tick of their timer and after
// every crawl that ends, and show the answer's `next` in their status bar.

using WallClock = std::chrono::system_clock;
using WallTime = WallClock::time_point;

// The one place the window's automatic runs read the time from. Tests give a clock of their
// own and a short tick, so that hours pass in a moment.
struct AutoSyncClock {
    std::function<WallTime()> now = [] { return WallClock::now(); };
    // How often the window asks the rule again. A sleeping computer misses ticks; the first
    // one after it wakes finds the run due.
    std::chrono::milliseconds tick = std::chrono::seconds(20);
};

struct AutoSyncInputs {
    int hours = 0;                             // the period; 0: automatic sync is off
    std::optional<WallTime> last_auto_start;   // when the last automatic run started, if one did
    std::optional<WallTime> newest_last_sync;  // the list's newest "上次同步"; nothing: never synced
    WallTime now;
    bool hand_crawl_running = false;  // a crawl or run started by a press
    bool auto_running = false;        // an automatic run that has not ended
};

struct AutoSyncDecision {
    bool run_now = false;
    std::optional<WallTime> next;  // the next automatic run to show; nothing while off
};

// The period counts from the last automatic start; before the first one, from the list's
// newest clean sync, so that a window opened on a list synced long ago (or never) runs at
// once and one opened just after a sync waits. A run that is due runs once however many
// periods went by (a computer that slept through them), never while another automatic run
// is going, and not before a crawl started by hand has ended.
[[nodiscard]] AutoSyncDecision decide_auto_sync(const AutoSyncInputs& in);

// The newest "上次同步" of the rows, read as local time; nothing when no row was ever synced.
[[nodiscard]] std::optional<WallTime> newest_last_sync(const std::vector<FollowedRow>& rows);

// A "YYYY-MM-DD HH:MM:SS" local time as the archive writes it; nothing when it is not one.
[[nodiscard]] std::optional<WallTime> parse_local_time(const std::string& text);

// "下次自动同步：14:30", in local time.
[[nodiscard]] std::string next_auto_sync_text(WallTime next);

// The line logged before every automatic run: "[INFO] 自动同步开始（每 N 小时）".
[[nodiscard]] std::string auto_sync_start_line(int hours);
