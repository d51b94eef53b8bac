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

// The address's path as written (not decoded), "/" when it names none; nullopt when libcurl
// cannot read the address.
[[nodiscard]] std::optional<std::string> url_path(std::string_view url);

// `reference` (a Location header's value: a whole address or one relative to `base`) as a
// whole address; nullopt when libcurl cannot read it.
[[nodiscard]] std::optional<std::string> resolve_url(std::string_view base, std::string_view reference);

}  // namespace http
