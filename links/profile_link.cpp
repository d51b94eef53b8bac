#include "links/profile_link.h"

#include <algorithm>

#include "config/user_id.h"
#include "http/url_parts.h"
#include "util/text.h"

namespace {

// Where the first http:// or https:// (any letter case) begins; npos when none does.
size_t first_address(std::string_view text) {
    const std::string lower = ascii_lower(text);
    const size_t http = lower.find("http://");
    const size_t https = lower.find("https://");
    return std::min(http, https);
}

// An address inside a message ends at white space, at any character outside ASCII (the
// message's own words and punctuation) or at a quote or angle bracket; punctuation that ends
// a sentence is not part of it.
std::string_view address_at(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[end]);
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`') break;
        ++end;
    }
    while (end > at && std::string_view(".,;:!?)]}").find(text[end - 1]) != std::string_view::npos) --end;
    return text.substr(at, end - at);
}

// "name:" at the start, as in "javascript:…" or "file:…": an address of a scheme not taken.
bool looks_like_other_address(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view scheme = text.substr(0, colon);
    const bool letters = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
    const char first = scheme.front();
    return letters && ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'));
}

bool under_service(std::string_view host) {
    const std::string h = ascii_lower(host);
    return h == "kuaishou.com" || (h.size() > 13 && h.ends_with(".kuaishou.com"));
}

}  // namespace

std::optional<std::string> profile_id_in_address(std::string_view url) {
    const auto parts = http::url_parts(url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https") || !under_service(parts->host)) return std::nullopt;
    const auto path = http::url_path(url);
    if (!path) return std::nullopt;
    std::string_view p = *path;
    if (!p.starts_with("/profile/")) return std::nullopt;
    p.remove_prefix(9);
    if (p.ends_with('/')) p.remove_suffix(1);
    if (p.empty() || p.find('/') != std::string_view::npos) return std::nullopt;
    return std::string(p);
}

UserText read_user_text(std::string_view text) {
    const std::string_view t = trim_ascii_blanks(text);
    const size_t at = first_address(t);
    if (at == std::string_view::npos) {
        if (looks_like_other_address(t)) return NoUserId{std::string(t)};
        return UserIdText{std::string(text)};
    }
    const std::string link(address_at(t, at));
    const auto parts = http::url_parts(link);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return NoUserId{link};
    if (auto id = profile_id_in_address(link)) return ProfileAddress{link, std::move(*id)};
    return ShareLink{link};
}

// Text from outside reaches the log with its control characters escaped.
std::string no_user_id_line(std::string_view link) { return "链接中没有找到用户ID：" + shown_escaped(link); }

bool names_an_address(std::string_view text) { return !std::holds_alternative<UserIdText>(read_user_text(text)); }

std::optional<std::string> user_text_problem(std::string_view text) {
    if (names_an_address(text)) return std::nullopt;
    if (const auto problem = user_id_problem(text)) return "用户ID无效（" + *problem + "）：" + shown_escaped(text);
    return std::nullopt;
}
