#include "cookies/netscape_file.h"

#include <limits>
#include <optional>

#include "util/text.h"

namespace {

std::optional<bool> flag_of(std::string_view field) {
    const std::string lower = ascii_lower(field);
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

// Whole seconds; a fraction (some exporters write one) is dropped, and a number too large to
// hold is the farthest future.
std::optional<std::int64_t> expiry_of(std::string_view field) {
    const std::size_t point = field.find('.');
    const std::string_view whole = field.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : field.substr(point + 1);
    auto digits = [](std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; };
    if (whole.empty() || !digits(whole) || !digits(fraction)) return std::nullopt;
    std::int64_t value = 0;
    for (char c : whole) {
        if (value > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) return std::numeric_limits<std::int64_t>::max();
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<Cookie> cookie_of(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields.size() == 6) fields.emplace_back();
    if (fields.size() != 7) return std::nullopt;

    Cookie cookie;
    std::string_view domain = fields[0];
    if (domain.starts_with('.')) domain.remove_prefix(1);
    const auto sub_domains = flag_of(fields[1]);
    const auto secure = flag_of(fields[3]);
    const auto expiry = expiry_of(fields[4]);
    if (!sub_domains || !secure || !expiry) return std::nullopt;
    // The flag decides, as in curl: the dot is only how some writers spell a domain cookie.
    cookie.domain = ascii_lower(domain);
    cookie.host_only = !*sub_domains;
    cookie.path = std::string(fields[2]);
    cookie.secure = *secure;
    cookie.expiry = *expiry;
    cookie.name = std::string(fields[5]);
    cookie.value = std::string(fields[6]);
    return cookie;
}

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

NetscapeFile parse_netscape_cookies(std::string_view text) {
    NetscapeFile file;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (const std::size_t first = text.find_first_not_of(" \t\r\n");
        first != std::string_view::npos && (text[first] == '{' || text[first] == '[')) {
        file.json = true;
        return file;
    }
    for (int number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with("#HttpOnly_")) {
            line.remove_prefix(10);
        } else if (line.starts_with('#') || is_blank(line)) {
            continue;
        }
        auto cookie = cookie_of(line);
        const CookieRefusal refusal = cookie ? refusal_of(*cookie) : CookieRefusal::Malformed;
        if (refusal == CookieRefusal::None)
            file.cookies.push_back(std::move(*cookie));
        else if (refusal == CookieRefusal::PublicSuffix)
            file.public_suffix.push_back({number, cookie->domain});
        else
            ++file.unreadable;
    }
    return file;
}
