#include "http/retry.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "http/url_parts.h"
#include "util/text.h"

namespace http {

namespace {

constexpr double MAX_BACKOFF_SECONDS = 60;

std::mutex HOLD_MUTEX;
std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> HOLDS;

}  // namespace

bool may_pass(const Failure& failure) {
    if (failure.kind == FailureKind::Network) return true;
    if (failure.kind != FailureKind::Other) return false;
    switch (failure.status) {
        case 408: case 429: case 500: case 502: case 503: case 504: return true;
        default: return false;
    }
}

double backoff_seconds(int attempt, double jitter) {
    const double base = std::ldexp(1.0, std::clamp(attempt, 1, 16) - 1);
    return std::min(MAX_BACKOFF_SECONDS, base * (0.8 + 0.4 * std::clamp(jitter, 0.0, 1.0)));
}

std::optional<double> retry_after_seconds(std::string_view value, std::chrono::system_clock::time_point now) {
    const std::string text = trim_white_space(value);
    if (text.empty()) return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Digits past the cap need not be read to the end.
        double seconds = 0;
        for (char c : text) {
            seconds = seconds * 10 + (c - '0');
            if (seconds > MAX_RETRY_AFTER_SECONDS) return MAX_RETRY_AFTER_SECONDS;
        }
        return seconds;
    }
    // An HTTP date names a day and a time of day at the least; libcurl's reader is lenient
    // beyond that, so a bare word or number is not taken for one.
    if (text.find(':') == std::string::npos || !std::any_of(text.begin(), text.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        }))
        return std::nullopt;
    const time_t when = curl_getdate(text.c_str(), nullptr);
    if (when == -1) return std::nullopt;
    // In seconds, never through the clock's own ticks: a date past 2262 (or before 1678)
    // does not fit them.
    const double seconds = static_cast<double>(when) - std::chrono::duration<double>(now.time_since_epoch()).count();
    return std::clamp(seconds, 0.0, MAX_RETRY_AFTER_SECONDS);
}

std::string origin_of(const std::string& url) {
    const auto parts = url_parts(url);
    if (!parts) return {};
    // An IPv6 address keeps its brackets, so that its own colons never run into the port.
    const std::string host = parts->host.find(':') == std::string::npos ? parts->host : "[" + parts->host + "]";
    return parts->scheme + "://" + ascii_lower(host) + ":" + std::to_string(parts->port);
}

void hold_origin(const std::string& origin, std::chrono::steady_clock::time_point until) {
    std::lock_guard lock(HOLD_MUTEX);
    // Holds that have run out are dropped on the way, so the map stays as small as the set
    // of hosts that are asking to wait right now.
    std::erase_if(HOLDS, [now = std::chrono::steady_clock::now()](const auto& hold) { return hold.second <= now; });
    auto& held = HOLDS[origin];
    held = std::max(held, until);
}

std::chrono::steady_clock::time_point origin_free_at(const std::string& origin) {
    std::lock_guard lock(HOLD_MUTEX);
    const auto found = HOLDS.find(origin);
    return found == HOLDS.end() ? std::chrono::steady_clock::time_point{} : found->second;
}

}  // namespace http
