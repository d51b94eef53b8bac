#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/proxy.h"
#include "http/url_parts.h"

// The two lists of a Windows proxy setting, read as WinHTTP reads them, without the Windows
// API (so that every system can test them).
namespace http {

// The proxy that a proxy list names for addresses of `scheme` ("http" or "https"). Entries
// are separated by semicolons or white space, each `[<scheme>=][http://]<host>[:<port>]`: the
// first entry for the scheme, else the first that names none ("proxy:8080" serves every
// scheme, "http=a:80;https=b:443" one each). Given as libcurl takes it, "http://host:port";
// without a port, 80, as Windows has it. nullopt when the list names none for the scheme.
[[nodiscard]] std::optional<std::string> proxy_for_scheme(std::string_view list, std::string_view scheme);

// The entry that a proxy list names for addresses of `scheme`, as written after its "<scheme>="
// (chosen as proxy_for_scheme chooses it); nullopt when the list names none.
[[nodiscard]] std::optional<std::string_view> entry_for_scheme(std::string_view list, std::string_view scheme);

// An entry as libcurl takes it (as proxy_for_scheme gives it); nullopt when it names a kind of
// proxy other than HTTP ("socks://s:1080") or no host.
[[nodiscard]] std::optional<std::string> http_proxy_address(std::string_view entry);

// What a proxy setting's two lists make of an address: nullopt when it goes direct (the
// bypass list exempts it, or the list names no proxy for its scheme), else the proxy, found
// in `origin`. A proxy named that the program cannot use (another kind than HTTP) comes
// marked unusable, so that the request fails instead of going direct. `named_for_address`:
// the lists are an auto-config answer for this very address, which names a proxy for it
// whatever scheme its entries name.
[[nodiscard]] std::optional<Proxy> proxy_from_lists(std::string_view list, std::string_view bypass,
                                                    const UrlParts& address, std::string origin,
                                                    bool named_for_address);

// Whether a bypass list exempts an address: entries separated by semicolons or white space,
// each a host pattern in which "*" stands for any run of characters (no regard to case),
// optionally with a scheme in front ("https://*.example.com") or a port behind ("10.*:8080");
// "<local>" exempts every host name without a dot.
[[nodiscard]] bool bypassed(std::string_view list, std::string_view scheme, std::string_view host, int port);

}  // namespace http
