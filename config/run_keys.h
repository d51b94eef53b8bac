#pragma once

#include <optional>
#include <string>

#include "config/config.h"

// The keys that set how a crawl runs rather than what it asks the service: how many videos
// it fetches at once and how often it tries a failed request again. Both are optional; a
// key that is present must hold a whole number in its range (null counts as absent).

constexpr int MAX_CONCURRENT_DOWNLOADS = 8;
constexpr int MAX_RETRIES = 100;

// Why the file's `concurrent_downloads` or `retries` cannot be used; nullopt when both can.
[[nodiscard]] std::optional<std::string> check_run_keys(const Config& config);

// `concurrent_downloads`, 1 when absent (one video at a time). Call on a checked file.
[[nodiscard]] int concurrent_downloads_of(const Config& config);

// `retries`, 0 when absent (no request is tried again). Call on a checked file.
[[nodiscard]] int retries_of(const Config& config);
