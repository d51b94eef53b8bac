#include "window/auto_sync_schedule.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "runlog/clock.h"

AutoSyncDecision decide_auto_sync(const AutoSyncInputs& in) {
    if (in.hours <= 0) return {};
    const auto period = std::chrono::hours(in.hours);
    WallTime due = in.now;
    if (in.last_auto_start)
        due = *in.last_auto_start + period;
    else if (in.newest_last_sync)
        due = *in.newest_last_sync + period;
    // A clock set back by hours would otherwise put the next run far away: never later than
    // one period from now.
    due = std::min(due, in.now + period);
    // A run that outlasts its period is followed by the next one as soon as it ends.
    if (in.auto_running) return {false, std::max(due, in.now)};
    if (due > in.now) return {false, due};
    // Due: held back while a crawl started by hand goes on, and shown as due now.
    if (in.hand_crawl_running) return {false, in.now};
    return {true, in.now + period};
}

std::optional<WallTime> parse_local_time(const std::string& text) {
    std::tm tm{};
    char rest = 0;
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &rest) != 6)
        return std::nullopt;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return WallClock::from_time_t(t);
}

std::optional<WallTime> newest_last_sync(const std::vector<FollowedRow>& rows) {
    std::optional<WallTime> newest;
    for (const FollowedRow& row : rows) {
        const auto t = parse_local_time(row.last_sync);
        if (t && (!newest || *t > *newest)) newest = t;
    }
    return newest;
}

std::string next_auto_sync_text(WallTime next) {
    // "YYYY-MM-DD HH:MM:SS": the hour and minute.
    return "下次自动同步：" + local_time_text(next).substr(11, 5);
}

std::string auto_sync_start_line(int hours) {
    return "[INFO] 自动同步开始（每 " + std::to_string(hours) + " 小时）";
}
