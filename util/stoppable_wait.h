#pragma once

#include <stop_token>

// Waits `seconds` unless a stop is requested first, without a thread of its own; false when
// stopped. Waits longer than the clock can hold are the caller's to cap.
[[nodiscard]] bool wait_unless_stopped(double seconds, const std::stop_token& stop);

// The pause between two feed pages and between two creators: the configured `interval` in
// seconds (nothing at all when it is 0 or less), capped so that the conversion to the clock's
// ticks stays in range. False when a stop request ended it, or came before.
[[nodiscard]] bool pause_for_interval(double interval_seconds, const std::stop_token& stop);
