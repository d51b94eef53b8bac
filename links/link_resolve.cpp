#include "links/link_resolve.h"

#include <variant>

#include "http/url_parts.h"
#include "links/profile_link.h"

namespace {

// A redirect's answer has no body worth reading.
constexpr std::size_t MAX_BODY = 64 * 1024;

bool web_address(std::string_view url) {
    const auto parts = http::url_parts(url);
    return parts && (parts->scheme == "http" || parts->scheme == "https");
}

}  // namespace

LinkOutcome follow_share_link(http::Client& client, std::string_view link, const LinkRequest& request) {
    const std::string shown(link);
    std::string current(link);
    for (int redirects = 0;; ++redirects) {
        if (auto id = profile_id_in_address(current)) return {std::move(*id), {}};
        if (redirects > MAX_LINK_REDIRECTS || !web_address(current)) return {std::nullopt, no_user_id_line(shown)};
        http::Request r;
        r.method = http::Method::Get;
        r.url = current;
        r.headers = request.headers;
        r.timeout_seconds = request.timeout_seconds;
        r.follow_redirects = false;
        r.stop = request.stop;
        auto answer = client.fetch(r, MAX_BODY);
        if (auto* failure = std::get_if<http::Failure>(&answer))
            return {std::nullopt, "链接解析失败：" + shown + "（" + failure->text + "）"};
        const http::ResponseHead& head = std::get<http::Response>(answer).head;
        const auto locations = head.values("location");
        if (head.status < 300 || head.status > 399 || locations.empty()) return {std::nullopt, no_user_id_line(shown)};
        auto next = http::resolve_url(current, locations.front());
        if (!next) return {std::nullopt, no_user_id_line(shown)};
        current = std::move(*next);
    }
}

UserIdOutcome user_id_of(std::string_view text, const std::function<std::optional<LinkRequest>()>& request) {
    const UserText read = read_user_text(text);
    UserIdOutcome out;
    std::optional<LinkOutcome> followed;
    if (const auto* plain = std::get_if<UserIdText>(&read)) {
        out.id = plain->id;
        return out;
    }
    if (const auto* none = std::get_if<NoUserId>(&read)) {
        out.error = "[ERR] " + no_user_id_line(none->link);
        return out;
    }
    if (const auto* profile = std::get_if<ProfileAddress>(&read)) {
        out.id = profile->id;
    } else {
        const auto& share = std::get<ShareLink>(read);
        const auto settings = request();
        if (!settings) return out;  // the caller has said why
        http::Client client;
        LinkOutcome got = follow_share_link(client, share.link, *settings);
        if (!got.id) {
            out.error = "[ERR] " + got.error;
            return out;
        }
        out.id = std::move(got.id);
    }
    out.resolved_line = "[INFO] 链接对应的用户ID：" + *out.id;
    return out;
}
