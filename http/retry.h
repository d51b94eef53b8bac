#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "http/http.h"

// When a failed request is worth sending again, and how long to wait first. The crawl
// decides how many times; this is the policy every request kind shares.
namespace http {

// A failure that may pass by itself: no connection, a reset, a time-out, a body cut short, or
// an answer that asks to come back later (408, 429, 500, 502, 503, 504). Other answers and
// local failures (a refused setting, a file that cannot be written) come back the same.
[[nodiscard]] bool may_pass(const Failure& failure);

// The wait before retry number `attempt` (1 for the first) when the server names none:
// about 1, 2, 4, 8 … seconds, never more than 60. `jitter` in [0, 1) spreads it by ±20 %
// so that transfers failed together do not come back together.
[[nodiscard]] double backoff_seconds(int attempt, double jitter);

// The longest wait a server's Retry-After is taken for.
constexpr double MAX_RETRY_AFTER_SECONDS = 600;

// A Retry-After value as seconds from `now`: a whole number of seconds, or an HTTP date
// (IMF-fixdate, RFC 850 or asctime form; a date in the past is 0). Capped at 10 minutes;
// nullopt when it is neither form.
[[nodiscard]] std::optional<double> retry_after_seconds(std::string_view value,
                                                       std::chrono::system_clock::time_point now);

// Whether an answer with this status asks every client of the host to slow down (429, 503).
[[nodiscard]] inline bool holds_host(long status) { return status == 429 || status == 503; }

// The scheme, host and port a request goes to, in lower case: the unit a server's "wait"
// applies to. Empty when the address cannot be read.
[[nodiscard]] std::string origin_of(const std::string& url);

// The process-wide hold-backs of hosts that asked to wait: every transfer of every crawl to
// `origin` waits until `until` before it starts. A later call never shortens a hold.
void hold_origin(const std::string& origin, std::chrono::steady_clock::time_point until);

// When `origin` may be asked again (a time in the past when it is not held back).
[[nodiscard]] std::chrono::steady_clock::time_point origin_free_at(const std::string& origin);

}  // namespace http
