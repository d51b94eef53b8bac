#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "config/config.h"
#include "http/http.h"

// The values a request takes from one loaded configuration, read and checked once per load
// instead of at every request. A value that cannot be sent stays a failure of the requests
// that need it, as the configuration's rules say.
struct RequestSettings {
    std::shared_ptr<const Config> config;
    std::variant<std::vector<http::Header>, http::Failure> feed_headers;
    std::variant<std::vector<http::Header>, http::Failure> user_agent;
    std::variant<double, http::Failure> timeout;
    std::variant<double, http::Failure> interval;
    std::variant<std::string, http::Failure> api_url;
};

// The settings of `config` as requests send them; `own_config` supplies the two headers
// that name the profile, which always name the crawl's own user. With `cookie_replaced` (a
// cookie source supplies the cookies), headers.Cookie is neither checked nor sent.
RequestSettings read_request_settings(std::shared_ptr<const Config> config, const Config& own_config,
                                      bool cookie_replaced = false);
