// The one pause between pages and between creators: nothing for no interval, at once ended by
// a stop, and an interval too long for the clock still a pause rather than an overflow.

#include "util/stoppable_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace {

TEST(PauseForInterval, NoIntervalNoWaitAndAStopEndsIt) {
    std::stop_source running, stopped;
    stopped.request_stop();
    const double forever = std::numeric_limits<double>::infinity();
    for (double seconds : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_TRUE(pause_for_interval(seconds, running.get_token())) << seconds;
    for (double seconds : {0.0, 0.01, 1e300, forever})
        EXPECT_FALSE(pause_for_interval(seconds, stopped.get_token())) << seconds;

    // A stop during a pause far too long for the clock's ticks ends it.
    std::stop_source later;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        later.request_stop();
    });
    EXPECT_FALSE(pause_for_interval(1e300, later.get_token()));
    EXPECT_TRUE(pause_for_interval(0.01, running.get_token()));
}

}  // namespace
