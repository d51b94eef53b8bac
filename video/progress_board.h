#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

// The console's one status line while several videos download at once: how many are running,
// their bytes so far of the bytes announced, and the current speed of all together. Downloads
// report into it from their workers instead of drawing their own progress lines, which would
// overwrite each other on the one console line.
class ProgressBoard {
public:
    using Clock = std::chrono::steady_clock;

    // Download `id` holds `done` bytes of `total` (0: not announced), `arrived` of them since
    // its last update. Redraws the status line, at most a few times a second. Safe to call
    // from any thread.
    void update(std::uint64_t id, std::uint64_t done, std::uint64_t total, std::uint64_t arrived);

    // Download `id` has ended (or never began): it leaves the sum; the status line is erased
    // once nothing runs, so the next log line starts on a clean line.
    void finish(std::uint64_t id);

    // "[PROG] 同时下载 {n} 个：{done}MB/{total}MB，{speed}MB/s"
    static std::string summary_text(std::size_t running, std::uint64_t done, std::uint64_t total,
                                    double bytes_per_second);

private:
    struct Running {
        std::uint64_t done = 0, total = 0;
    };
    struct Sample {
        Clock::time_point when;
        std::uint64_t received = 0;
    };

    void draw(Clock::time_point now);
    double speed(Clock::time_point now);

    std::mutex mutex_;
    std::map<std::uint64_t, Running> running_;
    std::uint64_t received_ = 0;   // every byte that arrived since the board began
    std::deque<Sample> samples_;  // `received_` over the last seconds, for the speed
    Clock::time_point last_draw_{};
    bool shown_ = false;
};
