/*
 * Chooses the cookies a request carries and puts them into its header list. with_cookies takes the
 * address through request_target, cookies_for filters the jar by match, expiry and refusal, and
 * cookie_header_value joins what is left. The chosen list holds pointers into the jar, so the jar
 * must outlive it and not change meanwhile.
 */
#include "cookies/cookie_jar.h"

#include <algorithm>

#include "cookies/public_suffix.h"
#include "http/url_parts.h"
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

// No control character, which no header may carry, and none of `also_refused`, which would
// split or end a cookie inside the Cookie header.
bool header_safe(std::string_view text, std::string_view also_refused) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F || also_refused.find(static_cast<char>(c)) != std::string_view::npos) return false;
    return true;
}

bool path_matches(std::string_view cookie_path, std::string_view request_path) {
    if (cookie_path == request_path) return true;
    if (!request_path.starts_with(cookie_path)) return false;
    // The paths differ and the request path begins with the cookie's, so it is the longer one and
    // the index is in range.
    return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

}  // namespace

std::optional<RequestTarget> request_target(std::string_view url) {
    auto parts = http::url_parts(url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return std::nullopt;
    return RequestTarget{parts->scheme == "https", ascii_lower(parts->host), std::move(parts->path)};
}

CookieRefusal refusal_of(const Cookie& cookie) {
    if (cookie.domain.empty() || cookie.domain.starts_with('.') || !header_safe(cookie.domain, " ;,/") ||
        !cookie.path.starts_with('/') || !header_safe(cookie.path, ";") || cookie.name.empty() ||
        !header_safe(cookie.name, " =;") || !header_safe(cookie.value, ";"))
        return CookieRefusal::Malformed;
    // Runs after the shape checks, so the lookup sees only a non-empty domain without a leading
    // dot.
    if (is_public_suffix(cookie.domain)) return CookieRefusal::PublicSuffix;
    return CookieRefusal::None;
}

// The test for 0 comes first, or session cookies would count as long expired.
bool is_expired(const Cookie& cookie, std::int64_t now) { return cookie.expiry != 0 && cookie.expiry <= now; }

bool applies_to(const Cookie& cookie, const RequestTarget& target) {
    return domain_matches(cookie, target.host) && path_matches(cookie.path, target.path) &&
           (!cookie.secure || target.https);
}

std::vector<const Cookie*> cookies_for(const CookieJar& jar, const RequestTarget& target, std::int64_t now) {
    std::vector<const Cookie*> chosen;
    for (const Cookie& cookie : jar)
        if (applies_to(cookie, target) && !is_expired(cookie, now) && refusal_of(cookie) == CookieRefusal::None)
            chosen.push_back(&cookie);
    // Sorting before the cut means the shortest paths are dropped first; a stable sort keeps the
    // jar's order among equal lengths.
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
    // Index of the first Cookie header. Later erasures lie at or behind it, so it still fits the
    // shortened list.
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
    // The old Cookie headers are already gone here, also when the address is no http or https
    // target.
    if (chosen.empty()) return headers;
    http::Header cookie{"Cookie", cookie_header_value(chosen)};
    headers.insert(headers.begin() + static_cast<std::ptrdiff_t>(place.value_or(headers.size())), std::move(cookie));
    return headers;
}
