#include "util/stoppable_wait.h"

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
