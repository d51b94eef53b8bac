#pragma once

#include <string>
#include <variant>
#include <vector>

#include "config/config.h"
#include "http/http.h"

// Reads the entries a request needs from the configuration in force, turning what cannot be
// sent into a failure of that request rather than of the load.

// Every configured header whose value is not null, as it goes on the wire.
[[nodiscard]] std::variant<std::vector<http::Header>, http::Failure> feed_headers(const Config& config);

// Only the configured User-Agent (none when it is null). A missing entry is a failure.
[[nodiscard]] std::variant<std::vector<http::Header>, http::Failure> user_agent_header(const Config& config);

// `timeout`, in seconds: a positive number.
[[nodiscard]] std::variant<double, http::Failure> timeout_of(const Config& config);

// `interval`, in seconds: a number that is not negative.
[[nodiscard]] std::variant<double, http::Failure> interval_of(const Config& config);

// `api_url`: text.
[[nodiscard]] std::variant<std::string, http::Failure> api_url_of(const Config& config);
