#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

// Which proxy a request goes through. The proxy variables come first, as curl users expect:
// when one names a proxy for an address (`http_proxy` for http, `https_proxy`/`HTTPS_PROXY`
// for https, else `all_proxy`/`ALL_PROXY`), libcurl reads the variables itself; so it does
// when `no_proxy`/`NO_PROXY` exempts the address's host. Otherwise the system's own setting
// for the address is asked (on Windows, the current user's proxy as WinHTTP sees it; no
// other system has one), and `no_proxy` still exempts hosts from it.
namespace http {

struct Proxy {
    std::string address;  // as libcurl takes it; may carry a user name and password
    std::string origin;   // where it was found, in the program's words ("环境变量 https_proxy")
    // Set when the setting names a proxy that the program cannot use (why, in its words): a
    // request that should go through it fails instead of going direct.
    std::optional<std::string> unusable{};
};

// The seam to the system: the proxy that the system's settings name for `url`, or nullopt when
// they name none, exempt the address, or cannot be read. Safe to call from several threads. A
// look-up that takes long (a search for an auto-config script) ends early with nullopt once
// `stop` is requested.
[[nodiscard]] std::optional<Proxy> system_proxy_for(std::string_view url, std::stop_token stop = {});

// The proxy variables as libcurl reads them for `url`, `no_proxy` aside.
[[nodiscard]] std::optional<Proxy> environment_proxy_for(std::string_view url);

// Whether `no_proxy` (or, without it, `NO_PROXY`) exempts the host of `url` from every proxy,
// matched as libcurl matches it: "*", a host name and its subdomains, an IPv4 address or
// network ("10.0.0.0/8"), separated by commas or blanks.
[[nodiscard]] bool exempt_by_no_proxy(std::string_view url);

// What a request to `url` tells libcurl: the system's proxy, or nullopt to let libcurl read
// the variables itself (which is all it does where the system names nothing).
[[nodiscard]] std::optional<Proxy> proxy_to_set(std::string_view url, std::stop_token stop = {});

// The proxy that a transfer set up with `set` (for its first address) goes through at `url`
// (the first address, or one a redirect led to).
[[nodiscard]] std::optional<Proxy> proxy_in_effect(const std::optional<Proxy>& set, std::string_view url);

// The proxy a request to `url` goes through now; nullopt: it goes direct.
[[nodiscard]] inline std::optional<Proxy> proxy_in_use(std::string_view url, std::stop_token stop = {}) {
    return proxy_in_effect(proxy_to_set(url, std::move(stop)), url);
}

// Why a request cannot go through `proxy` as it is given, as the line of its failure
// ("代理地址无法识别 …"); nullopt when it can. libcurl's own reading decides: an address it
// cannot read, a kind of proxy it does not know, a user name or password that decodes to a
// control character (which libcurl drops the proxy over, silently going direct), or one whose
// "/", "?" or "#" unencoded would make libcurl read another host than the one shown.
[[nodiscard]] std::optional<std::string> unusable_proxy_text(const Proxy& proxy);

// `address` as it may be shown: its scheme ("http://" when it names none), host and port,
// without a user name or password.
[[nodiscard]] std::string proxy_shown(std::string_view address);

// Whether `address` carries a user name or password.
[[nodiscard]] bool proxy_has_credentials(std::string_view address);

// `text` with every copy of the user name and password of `address` taken out, so that a
// library's message that quotes the address gives nothing away.
[[nodiscard]] std::string without_proxy_credentials(std::string text, std::string_view address);

}  // namespace http
