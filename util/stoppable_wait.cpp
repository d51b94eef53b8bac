#include "util/stoppable_wait.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

bool wait_unless_stopped(double seconds, const std::stop_token& stop) {
    std::mutex m;
    std::condition_variable_any woken;
    std::unique_lock lock(m);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    woken.wait_until(lock, stop, until, [] { return false; });
    return !stop.stop_requested();
}

namespace {
// A pause longer than this is capped, so the conversion to the clock's ticks stays in range.
constexpr double MAX_INTERVAL_SECONDS = 1e9;
}  // namespace

bool pause_for_interval(double interval_seconds, const std::stop_token& stop) {
    if (!(interval_seconds > 0)) return !stop.stop_requested();
    return wait_unless_stopped(std::min(interval_seconds, MAX_INTERVAL_SECONDS), stop);
}
