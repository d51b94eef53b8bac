#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

// The download speed over the last few seconds, from readings of a byte counter that only
// grows: a sliding window, so one burst or one pause does not swing the figure.
class SpeedMeter {
public:
    using Clock = std::chrono::steady_clock;

    explicit SpeedMeter(Clock::duration window = std::chrono::seconds(3)) : window_(window) {}

    // Takes the counter's value at `now` (times in the order they happen).
    void add(Clock::time_point now, std::uint64_t bytes);

    // Bytes per second between the oldest reading still in the window and the newest;
    // 0 until two readings lie apart.
    double bytes_per_second() const;

private:
    struct Reading {
        Clock::time_point time;
        std::uint64_t bytes;
    };
    Clock::duration window_;
    std::deque<Reading> readings_;
};
