#include "http/proxy.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "http/url_parts.h"
#include "util/text.h"

namespace http {

namespace {

// An empty variable counts as absent, as libcurl has it.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// Four decimal parts of at most 255 without leading zeros, as inet_pton takes them.
std::optional<std::uint32_t> ipv4_address(std::string_view text) {
    std::uint32_t address = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        const std::size_t start = i;
        unsigned value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) value = value * 10 + (text[i++] - '0');
        if (i == start || value > 255 || (text[start] == '0' && i - start > 1)) return std::nullopt;
        address = (address << 8) | value;
        if (++parts < 4) {
            if (i >= text.size() || text[i] != '.') return std::nullopt;
            ++i;
        }
    }
    if (i != text.size()) return std::nullopt;
    return address;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One pattern of a no_proxy list against a host name: the name itself or a name below it,
// without regard to case or to a dot at either end of the pattern or at the end of the name.
bool host_matches(std::string_view pattern, std::string_view host) {
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (!pattern.empty() && pattern.back() == '.') pattern.remove_suffix(1);
    if (!pattern.empty() && pattern.front() == '.') pattern.remove_prefix(1);
    if (pattern.size() == host.size()) return equal_ignoring_ascii_case(pattern, host);
    if (pattern.size() < host.size())
        return host[host.size() - pattern.size() - 1] == '.' &&
               equal_ignoring_ascii_case(pattern, host.substr(host.size() - pattern.size()));
    return false;
}

// One pattern against an IPv4 address: an address, or a network with its prefix length.
bool ipv4_matches(std::string_view pattern, std::uint32_t address) {
    unsigned bits = 0;
    if (const std::size_t slash = pattern.find('/'); slash != std::string_view::npos) {
        bits = static_cast<unsigned>(std::atoi(std::string(pattern.substr(slash + 1)).c_str()));
        pattern = pattern.substr(0, slash);
    }
    if (bits > 32) return false;
    const auto network = ipv4_address(pattern);
    if (!network) return false;
    if (bits == 0 || bits == 32) return *network == address;
    const std::uint32_t mask = 0xFFFFFFFFu << (32 - bits);
    return ((*network ^ address) & mask) == 0;
}

bool no_proxy_matches(std::string_view list, std::string_view host) {
    if (list == "*") return true;
    const auto address = ipv4_address(host);
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (is_blank(list[i]) || list[i] == ',')) ++i;
        const std::size_t start = i;
        while (i < list.size() && !is_blank(list[i]) && list[i] != ',') ++i;
        const std::string_view pattern = list.substr(start, i - start);
        if (pattern.empty()) continue;
        if (address ? ipv4_matches(pattern, *address) : host_matches(pattern, host)) return true;
    }
    return false;
}

}  // namespace

std::optional<Proxy> environment_proxy_for(std::string_view url) {
    const auto parts = url_parts(url);
    if (!parts) return std::nullopt;
    std::string name = parts->scheme + "_proxy";
    auto value = variable(name.c_str());
    // HTTP_PROXY is left alone: a web server may set it from a request's "Proxy" header.
    if (!value && parts->scheme != "http") {
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        value = variable(name.c_str());
    }
    for (const char* fallback : {"all_proxy", "ALL_PROXY"}) {
        if (value) break;
        name = fallback;
        value = variable(fallback);
    }
    if (!value) return std::nullopt;
    return Proxy{std::move(*value), "环境变量 " + name};
}

bool exempt_by_no_proxy(std::string_view url) {
    auto list = variable("no_proxy");
    if (!list) list = variable("NO_PROXY");
    if (!list) return false;
    const auto parts = url_parts(url);
    return parts && no_proxy_matches(*list, parts->host);
}

std::optional<Proxy> proxy_to_set(std::string_view url, std::stop_token stop) {
    if (environment_proxy_for(url) || exempt_by_no_proxy(url)) return std::nullopt;
    return system_proxy_for(url, std::move(stop));
}

std::optional<Proxy> proxy_in_effect(const std::optional<Proxy>& set, std::string_view url) {
    if (exempt_by_no_proxy(url)) return std::nullopt;
    if (set) return set;
    return environment_proxy_for(url);
}

}  // namespace http
