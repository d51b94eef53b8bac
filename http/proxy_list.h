#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two lists of a Windows proxy setting, read as WinHTTP reads them, without the Windows
// API (so that every system can test them).
namespace http {

// The proxy that a proxy list names for addresses of `scheme` ("http" or "https"). Entries
// are separated by semicolons or white space, each `[<scheme>=][http://]<host>[:<port>]`: the
// first entry for the scheme, else the first that names none ("proxy:8080" serves every
// scheme, "http=a:80;https=b:443" one each). Given as libcurl takes it, "http://host:port";
// without a port, 80, as Windows has it. nullopt when the list names none for the scheme.
[[nodiscard]] std::optional<std::string> proxy_for_scheme(std::string_view list, std::string_view scheme);

// Whether a bypass list exempts an address: entries separated by semicolons or white space,
// each a host pattern in which "*" stands for any run of characters (no regard to case),
// optionally with a scheme in front ("https://*.example.com") or a port behind ("10.*:8080");
// "<local>" exempts every host name without a dot.
[[nodiscard]] bool bypassed(std::string_view list, std::string_view scheme, std::string_view host, int port);

}  // namespace http
