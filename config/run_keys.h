#pragma once

#include <optional>
#include <string>

#include "config/config.h"

// The keys that set how a crawl runs rather than what it asks the service: how many videos
// it fetches at once and how often it tries a failed request again. Both are optional; a
// key that is present must hold a whole number in its range (null counts as absent).

constexpr int MAX_CONCURRENT_DOWNLOADS = 8;
constexpr int MAX_RETRIES = 100;
constexpr int MAX_AUTO_SYNC_HOURS = 168;

// The window's key `auto_sync_hours` is read with them: how many hours apart the window syncs
// the followed list on its own (1 to 168), 0 or absent for never.

// Why the file's `concurrent_downloads`, `retries` or `auto_sync_hours` cannot be used;
// nullopt when all can.
[[nodiscard]] std::optional<std::string> check_run_keys(const Config& config);

// `concurrent_downloads`, 1 when absent (one video at a time). Call on a checked file.
[[nodiscard]] int concurrent_downloads_of(const Config& config);

// `retries`, 0 when absent (no request is tried again). Call on a checked file.
[[nodiscard]] int retries_of(const Config& config);

// `auto_sync_hours`, 0 when absent (the window syncs only when asked). Call on a checked file.
[[nodiscard]] int auto_sync_hours_of(const Config& config);
