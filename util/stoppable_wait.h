#pragma once

#include <stop_token>

// Waits `seconds` unless a stop is requested first, without a thread of its own; false when
// stopped. Waits longer than the clock can hold are the caller's to cap.
[[nodiscard]] bool wait_unless_stopped(double seconds, const std::stop_token& stop);
