#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

// What a request address names, as libcurl reads it.
struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // an IPv6 address without its brackets
    int port = 0;        // the scheme's own when the address names none
    std::string path;    // as the request line carries it: "/" at least, dot segments resolved, no query
};

// nullopt when libcurl cannot read the address or it names no host.
[[nodiscard]] std::optional<UrlParts> url_parts(std::string_view url);

}  // namespace http
