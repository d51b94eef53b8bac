#include "cookies/cookie_jar.h"

#include <algorithm>

#include "util/text.h"

namespace {

// Dotted numbers or an IPv6 literal: such a host is matched by a cookie for exactly itself,
// never as a sub-domain of anything.
bool is_ip_address(std::string_view host) {
    if (host.find(':') != std::string_view::npos) return true;
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool domain_matches(const Cookie& cookie, std::string_view host) {
    if (host == cookie.domain) return true;
    if (cookie.host_only || is_ip_address(host) || host.size() <= cookie.domain.size()) return false;
    return host.ends_with(cookie.domain) && host[host.size() - cookie.domain.size() - 1] == '.';
}

bool path_matches(std::string_view cookie_path, std::string_view request_path) {
    if (cookie_path == request_path) return true;
    if (!request_path.starts_with(cookie_path)) return false;
    return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

}  // namespace

std::optional<RequestTarget> request_target(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    const std::string scheme = ascii_lower(url.substr(0, scheme_end));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(scheme_end + 3);
    const std::size_t authority_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authority_end);
    std::string_view path = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return std::nullopt;
    path = path.substr(0, path.find_first_of("?#"));
    return RequestTarget{scheme == "https", ascii_lower(host), path.starts_with('/') ? std::string(path) : "/"};
}

bool is_expired(const Cookie& cookie, std::int64_t now) { return cookie.expiry != 0 && cookie.expiry <= now; }

bool applies_to(const Cookie& cookie, const RequestTarget& target) {
    return domain_matches(cookie, target.host) && path_matches(cookie.path, target.path) &&
           (!cookie.secure || target.https);
}

std::vector<const Cookie*> cookies_for(const CookieJar& jar, const RequestTarget& target, std::int64_t now) {
    std::vector<const Cookie*> chosen;
    for (const Cookie& cookie : jar)
        if (applies_to(cookie, target) && !is_expired(cookie, now)) chosen.push_back(&cookie);
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
    if (chosen.size() > MAX_COOKIES_PER_REQUEST) chosen.resize(MAX_COOKIES_PER_REQUEST);
    return chosen;
}

std::string cookie_header_value(const std::vector<const Cookie*>& cookies) {
    std::string out;
    for (const Cookie* cookie : cookies) {
        if (!out.empty()) out += "; ";
        out += cookie->name;
        out += '=';
        out += cookie->value;
    }
    return out;
}

std::vector<http::Header> with_cookies(std::vector<http::Header> headers, const CookieJar& jar, std::string_view url,
                                       std::int64_t now) {
    std::optional<std::size_t> place;
    for (std::size_t k = 0; k < headers.size();) {
        if (ascii_lower(headers[k].name) == "cookie") {
            if (!place) place = k;
            headers.erase(headers.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            ++k;
        }
    }
    const auto target = request_target(url);
    const auto chosen = target ? cookies_for(jar, *target, now) : std::vector<const Cookie*>{};
    if (chosen.empty()) return headers;
    http::Header cookie{"Cookie", cookie_header_value(chosen)};
    headers.insert(headers.begin() + static_cast<std::ptrdiff_t>(place.value_or(headers.size())), std::move(cookie));
    return headers;
}
