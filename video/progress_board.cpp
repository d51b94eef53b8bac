/*
 * Adds up the downloads that run at once into one console status line. Workers call update() and
 * finish() from their own threads; both take the mutex before they touch the shared map, samples
 * and draw state, and draw() and speed() rely on the caller holding it.
 */
#include "video/progress_board.h"

#include <cstdio>

#include "runlog/runlog.h"

namespace {

// Redraws are spaced at least this far apart: a terminal shows no more, and a log captured
// to a file stays small.
constexpr auto DRAW_SPACING = std::chrono::milliseconds(250);
// The speed is the rate over about this last stretch of time.
constexpr auto SPEED_WINDOW = std::chrono::seconds(2);

double mib(std::uint64_t bytes) { return static_cast<double>(bytes) / 1024 / 1024; }

}  // namespace

std::string ProgressBoard::summary_text(std::size_t running, std::uint64_t done, std::uint64_t total,
                                        double bytes_per_second) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "[PROG] 同时下载 %zu 个：%.2fMB/%.2fMB，%.2fMB/s", running, mib(done), mib(total),
                  bytes_per_second / 1024 / 1024);
    return buf;
}

void ProgressBoard::update(std::uint64_t id, std::uint64_t done, std::uint64_t total, std::uint64_t arrived) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    running_[id] = {done, total};
    received_ += arrived;
    // One sample older than the window stays in front as the base of the rate. With samples at 0,
    // 1, 2.5 and 3.2 s, the one at 0 goes, since 3.2 - 1 > 2, and the speed covers 2.2 s.
    samples_.push_back({now, received_});
    while (samples_.size() > 2 && now - samples_[1].when > SPEED_WINDOW) samples_.pop_front();
    if (!shown_ || now - last_draw_ >= DRAW_SPACING) draw(now);
}

void ProgressBoard::finish(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    // An id that never reported, or has already ended, changes nothing.
    if (running_.erase(id) == 0) return;
    if (running_.empty()) {
        if (shown_) set_console_status("");
        shown_ = false;
        return;
    }
    if (shown_) draw(Clock::now());
}

double ProgressBoard::speed(Clock::time_point now) {
    if (samples_.empty()) return 0;
    const double seconds = std::chrono::duration<double>(now - samples_.front().when).count();
    // Right after the first sample the span is about zero, and dividing by it would give an absurd
    // speed.
    if (seconds < 0.1) return 0;
    return static_cast<double>(received_ - samples_.front().received) / seconds;
}

void ProgressBoard::draw(Clock::time_point now) {
    std::uint64_t done = 0, total = 0;
    for (const auto& [id, r] : running_) {
        done += r.done;
        total += r.total;
    }
    set_console_status(summary_text(running_.size(), done, total, speed(now)));
    last_draw_ = now;
    shown_ = true;
}
