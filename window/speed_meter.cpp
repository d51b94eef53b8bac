#include "window/speed_meter.h"

void SpeedMeter::add(Clock::time_point now, std::uint64_t bytes) {
    readings_.push_back({now, bytes});
    // Keeps one reading at or beyond the window's start, so that the window is always whole.
    while (readings_.size() > 2 && readings_[1].time <= now - window_) readings_.pop_front();
}

double SpeedMeter::bytes_per_second() const {
    if (readings_.size() < 2) return 0;
    const Reading& first = readings_.front();
    const Reading& last = readings_.back();
    const double seconds = std::chrono::duration<double>(last.time - first.time).count();
    if (seconds <= 0 || last.bytes < first.bytes) return 0;
    return static_cast<double>(last.bytes - first.bytes) / seconds;
}
