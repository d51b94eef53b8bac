#include "window/auto_sync_schedule.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "runlog/clock.h"

namespace {

using std::chrono::hours;
using std::chrono::minutes;

// A fixed moment to count from; only differences matter to the rule.
const WallTime T0 = WallClock::from_time_t(1'800'000'000);

struct ScheduleCase {
    const char* what;
    AutoSyncInputs in;
    bool run_now;
    std::optional<WallTime> next;
};

AutoSyncInputs at(WallTime now, int period_hours) {
    AutoSyncInputs in;
    in.hours = period_hours;
    in.now = now;
    return in;
}

AutoSyncInputs with(AutoSyncInputs in, auto change) {
    change(in);
    return in;
}

TEST(DecideAutoSync, RunsOnceWhenDueAndWaitsOtherwise) {
    const ScheduleCase cases[] = {
        {"off: never runs, nothing to show", with(at(T0, 0), [](auto&) {}), false, std::nullopt},
        {"off even with a list synced long ago",
         with(at(T0, 0), [](auto& in) { in.newest_last_sync = T0 - hours(100); }), false, std::nullopt},
        {"opened on a list never synced: at once", at(T0, 6), true, T0 + hours(6)},
        {"opened on a list synced 7 h ago, every 6 h: at once",
         with(at(T0, 6), [](auto& in) { in.newest_last_sync = T0 - hours(7); }), true, T0 + hours(6)},
        {"opened on a list synced exactly one period ago: at once",
         with(at(T0, 6), [](auto& in) { in.newest_last_sync = T0 - hours(6); }), true, T0 + hours(6)},
        {"opened on a list synced 1 h ago: waits for the rest of the period",
         with(at(T0, 6), [](auto& in) { in.newest_last_sync = T0 - hours(1); }), false, T0 + hours(5)},
        {"last automatic start 5 h 59 min ago: waits",
         with(at(T0, 6), [](auto& in) { in.last_auto_start = T0 - hours(6) + minutes(1); }), false, T0 + minutes(1)},
        {"last automatic start one period ago: runs",
         with(at(T0, 6), [](auto& in) { in.last_auto_start = T0 - hours(6); }), true, T0 + hours(6)},
        {"the last automatic start counts, not an older clean sync",
         with(at(T0, 6),
              [](auto& in) {
                  in.last_auto_start = T0 - hours(2);
                  in.newest_last_sync = T0 - hours(30);
              }),
         false, T0 + hours(4)},
        {"woken after sleeping through five periods: one run, the next a period from now",
         with(at(T0, 2), [](auto& in) { in.last_auto_start = T0 - hours(10) - minutes(7); }), true, T0 + hours(2)},
        {"a crawl started by hand delays a due run, shown as due now",
         with(at(T0, 6),
              [](auto& in) {
                  in.last_auto_start = T0 - hours(8);
                  in.hand_crawl_running = true;
              }),
         false, T0},
        {"a crawl started by hand does not matter before the run is due",
         with(at(T0, 6),
              [](auto& in) {
                  in.last_auto_start = T0 - hours(1);
                  in.hand_crawl_running = true;
              }),
         false, T0 + hours(5)},
        {"an automatic run still going is never started twice",
         with(at(T0, 1),
              [](auto& in) {
                  in.last_auto_start = T0 - hours(3);
                  in.auto_running = true;
              }),
         false, T0},
        {"an automatic run still going: the next one a period after its start",
         with(at(T0, 6),
              [](auto& in) {
                  in.last_auto_start = T0 - hours(1);
                  in.auto_running = true;
              }),
         false, T0 + hours(5)},
        {"a clock set back: the next run no further than one period away",
         with(at(T0, 3), [](auto& in) { in.last_auto_start = T0 + hours(50); }), false, T0 + hours(3)},
        {"the longest period", with(at(T0, 168), [](auto& in) { in.newest_last_sync = T0 - hours(100); }), false,
         T0 + hours(68)},
    };
    for (const ScheduleCase& c : cases) {
        const AutoSyncDecision d = decide_auto_sync(c.in);
        EXPECT_EQ(d.run_now, c.run_now) << c.what;
        EXPECT_EQ(d.next, c.next) << c.what;
    }
}

// What a window's timer does with the rule: ticks that ask it, a start recorded when it says
// run. A tick every minute across a day, with the computer asleep for nine hours in the
// middle, starts a run at opening, one every period while awake, and one (not four) on waking.
TEST(DecideAutoSync, TickingThroughASleepStartsOneRunPerWake) {
    std::optional<WallTime> last_start;
    std::vector<WallTime> starts;
    for (WallTime now = T0; now < T0 + hours(24); now += minutes(1)) {
        const bool asleep = now >= T0 + hours(5) && now < T0 + hours(14);
        if (asleep) continue;
        AutoSyncInputs in = at(now, 2);
        in.last_auto_start = last_start;
        in.newest_last_sync = T0 - hours(30);
        if (decide_auto_sync(in).run_now) {
            last_start = now;
            starts.push_back(now);
        }
    }
    const std::vector<WallTime> expected = {T0,              T0 + hours(2),  T0 + hours(4),  T0 + hours(14),
                                            T0 + hours(16), T0 + hours(18), T0 + hours(20), T0 + hours(22)};
    EXPECT_EQ(starts, expected);
}

TEST(NewestLastSync, TheLatestOfTheRowsThatWereSynced) {
    const auto t = [](const char* text) { return parse_local_time(text); };
    ASSERT_TRUE(t("2026-03-01 08:00:00"));
    EXPECT_EQ(*t("2026-03-01 09:30:15") - *t("2026-03-01 08:00:00"), hours(1) + minutes(30) + std::chrono::seconds(15));
    // Read as the archive writes it: local time, the same text back.
    EXPECT_EQ(local_time_text(*t("2026-03-01 09:30:15")), "2026-03-01 09:30:15");

    const std::vector<FollowedRow> rows = {
        {{"a", ""}, ""},
        {{"b", ""}, "2026-03-01 08:00:00"},
        {{"c", ""}, "2026-03-02 07:00:00"},
        {{"d", ""}, "2026-02-28 23:59:59"},
    };
    EXPECT_EQ(newest_last_sync(rows), t("2026-03-02 07:00:00"));
    EXPECT_EQ(newest_last_sync({{{"a", ""}, ""}, {{"b", ""}, ""}}), std::nullopt);
    EXPECT_EQ(newest_last_sync({}), std::nullopt);

    for (const char* bad : {"", "—", "2026-03-01", "2026-03-01 08:00", "2026-03-01 08:00:00x", "yesterday at 8"})
        EXPECT_EQ(parse_local_time(bad), std::nullopt) << bad;
}

TEST(AutoSyncTexts, StatusAndStartLine) {
    const WallTime next = *parse_local_time("2026-03-01 14:30:59");
    EXPECT_EQ(next_auto_sync_text(next), "下次自动同步：14:30");
    EXPECT_EQ(next_auto_sync_text(*parse_local_time("2026-03-01 09:05:00")), "下次自动同步：09:05");
    EXPECT_EQ(auto_sync_start_line(6), "[INFO] 自动同步开始（每 6 小时）");
    EXPECT_EQ(auto_sync_start_line(168), "[INFO] 自动同步开始（每 168 小时）");
}

}  // namespace
