#pragma once

#include <string>
#include <variant>
#include <vector>

#include "config/config.h"
#include "http/http.h"

// Reads the entries a request needs from the configuration in force, turning what cannot be
// sent into a failure of that request rather than of the load.

// Every configured header whose value is not null, as it goes on the wire. With
// `cookie_replaced` (a cookie source supplies the cookies), a Cookie entry is not read at all,
// since it is never sent: it stays as an empty Cookie header that only marks where the
// source's cookies go (with_cookies replaces it, or leaves it out).
[[nodiscard]] std::variant<std::vector<http::Header>, http::Failure> feed_headers(const Config& config,
                                                                                  bool cookie_replaced = false);

// Only the configured User-Agent (none when it is null). A missing entry is a failure.
[[nodiscard]] std::variant<std::vector<http::Header>, http::Failure> user_agent_header(const Config& config);

// `timeout`, in seconds: a positive number.
[[nodiscard]] std::variant<double, http::Failure> timeout_of(const Config& config);

// `interval`, in seconds: a number that is not negative.
[[nodiscard]] std::variant<double, http::Failure> interval_of(const Config& config);

// `api_url`: text.
[[nodiscard]] std::variant<std::string, http::Failure> api_url_of(const Config& config);
