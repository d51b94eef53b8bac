/*
 * Picks the proxy for an address out of a list of entries separated by semicolons or blanks,
 * unless a bypass list in the same form exempts the address. proxy_from_lists joins the steps:
 * bypass check, choice of an entry by scheme, then rewriting it as an http address with a port.
 * What cannot be rewritten comes back marked unusable instead of being dropped. The chosen entries
 * are views into the caller's list, which must outlive them.
 */
#include "http/proxy_list.h"

#include <vector>

#include "util/text.h"

namespace http {

namespace {

bool is_separator(char c) { return c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string_view> entries(std::string_view list) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && is_separator(list[i])) ++i;
        const std::size_t start = i;
        while (i < list.size() && !is_separator(list[i])) ++i;
        // Runs of separators, also at either end, yield no empty entries.
        if (i > start) out.push_back(list.substr(start, i - start));
    }
    return out;
}

// Whether "host", "host:port", "[v6]" or "[v6]:port" ends in a port.
bool has_port(std::string_view host_and_port) {
    const std::size_t colon = host_and_port.rfind(':');
    if (colon == std::string_view::npos) return false;
    const std::size_t bracket = host_and_port.rfind(']');
    // A colon inside brackets belongs to the IPv6 address: "[::1]" has no port, "[::1]:80" has
    // one.
    return bracket == std::string_view::npos || bracket < colon;
}

// "*" matches any run of characters, including none; letters match either case.
bool wildcard_matches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && equal_ignoring_ascii_case(pattern.substr(p, 1), text.substr(t, 1))) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star takes one more character and matching resumes after
            // it. "*.lan" against "a.lan.lan" first matches the inner ".lan", finds text left
            // over, and retries until the last ".lan" fits.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool entry_bypasses(std::string_view entry, std::string_view scheme, std::string_view host, int port) {
    if (equal_ignoring_ascii_case(entry, "<local>")) return host.find('.') == std::string_view::npos;
    // The scheme has to come off before the port check, which would take its colon for the start
    // of a port.
    if (const std::size_t sep = entry.find("://"); sep != std::string_view::npos) {
        if (!equal_ignoring_ascii_case(entry.substr(0, sep), scheme)) return false;
        entry.remove_prefix(sep + 3);
    }
    if (has_port(entry)) {
        const std::size_t colon = entry.rfind(':');
        const std::string_view wanted = entry.substr(colon + 1);
        if (wanted != "*" && wanted != std::to_string(port)) return false;
        entry = entry.substr(0, colon);
    }
    // The pattern loses its brackets here, so an IPv6 host has to be passed without them.
    if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']') entry = entry.substr(1, entry.size() - 2);
    return wildcard_matches(entry, host);
}

}  // namespace

// An entry "scheme=server" wins over a bare one wherever it stands, and the first of each sort
// counts: "b:2;http=a:1" gives a:1 for http and b:2 for https.
std::optional<std::string_view> entry_for_scheme(std::string_view list, std::string_view scheme) {
    std::optional<std::string_view> chosen, for_all;
    for (std::string_view entry : entries(list)) {
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) {
            if (!for_all) for_all = entry;
        } else if (!chosen && equal_ignoring_ascii_case(entry.substr(0, eq), scheme)) {
            chosen = entry.substr(eq + 1);
        }
    }
    if (!chosen) chosen = for_all;
    // An empty value such as "https=" still counts as chosen, so it yields nullopt and does not
    // fall back to the bare entry.
    if (!chosen || chosen->empty()) return std::nullopt;
    return chosen;
}

std::optional<std::string> http_proxy_address(std::string_view server) {
    if (const std::size_t sep = server.find("://"); sep != std::string_view::npos) {
        // A proxy is spoken to in plain HTTP; a list that names another kind names none this
        // program can use.
        if (!equal_ignoring_ascii_case(server.substr(0, sep), "http")) return std::nullopt;
        server.remove_prefix(sep + 3);
    }
    while (!server.empty() && server.back() == '/') server.remove_suffix(1);
    if (server.empty()) return std::nullopt;
    return "http://" + std::string(server) + (has_port(server) ? "" : ":80");
}

std::optional<std::string> proxy_for_scheme(std::string_view list, std::string_view scheme) {
    const auto entry = entry_for_scheme(list, scheme);
    return entry ? http_proxy_address(*entry) : std::nullopt;
}

std::optional<Proxy> proxy_from_lists(std::string_view list, std::string_view bypass, const UrlParts& address,
                                      std::string origin, bool named_for_address) {
    if (bypassed(bypass, address.scheme, address.host, address.port)) return std::nullopt;
    const auto entry = entry_for_scheme(list, address.scheme);
    // Without an entry for the scheme the address has no proxy, unless the caller says the list
    // was given for this very address; then it is reported as unusable below.
    if (!entry && !named_for_address) return std::nullopt;
    if (entry)
        if (auto usable = http_proxy_address(*entry)) return Proxy{std::move(*usable), std::move(origin)};
    const auto entries_named = entries(list);
    // Names the entry that failed, else the list's first entry, else the raw list when it holds
    // only separators.
    const std::string_view named = entry ? *entry : entries_named.empty() ? list : entries_named.front();
    return Proxy{std::string(named), std::move(origin), "系统代理设置只支持HTTP代理"};
}

bool bypassed(std::string_view list, std::string_view scheme, std::string_view host, int port) {
    for (std::string_view entry : entries(list))
        if (entry_bypasses(entry, scheme, host, port)) return true;
    return false;
}

}  // namespace http
