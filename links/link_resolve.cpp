/*
 * Turns what the user typed into a checked user id. user_id_of sorts the text into a plain id, a
 * profile address, a link without an id or a share link, and only the last needs the network.
 * follow_share_link then walks the redirects itself, looking for a profile id in each address.
 * Whatever the way, the id passes user_id_problem before it is returned.
 */
#include "links/link_resolve.h"

#include <variant>

#include "config/user_id.h"
#include "http/url_parts.h"
#include "util/text.h"
#include "links/profile_link.h"

namespace {

// A redirect's answer has no body worth reading.
constexpr std::size_t MAX_BODY = 64 * 1024;

// Keeps a redirect from leading to another scheme that libcurl can read, such as file or ftp.
bool web_address(std::string_view url) {
    const auto parts = http::url_parts(url);
    return parts && (parts->scheme == "http" || parts->scheme == "https");
}

}  // namespace

LinkOutcome follow_share_link(http::Client& client, std::string_view link, const LinkRequest& request) {
    const std::string shown(link);
    std::string current(link);
    for (int redirects = 0;; ++redirects) {
        // Looked for before any request, so an address that already names a profile is never
        // fetched.
        if (auto id = profile_id_in_address(current)) return {std::move(*id), {}};
        // The limit is tested after the id check, so the address from the last redirect still
        // counts. With a limit of 2, requests go out at counts 0, 1 and 2, and at 3 the address is
        // only searched for an id.
        if (redirects > MAX_LINK_REDIRECTS || !web_address(current)) return {std::nullopt, no_user_id_line(shown)};
        http::Request r;
        r.method = http::Method::Get;
        r.url = current;
        r.headers = request.headers;
        r.timeout_seconds = request.timeout_seconds;
        // Each Location has to come back here, since the id may stand in an address midway.
        r.follow_redirects = false;
        r.stop = request.stop;
        auto answer = client.fetch(r, MAX_BODY);
        if (auto* failure = std::get_if<http::Failure>(&answer))
            return {std::nullopt, "链接解析失败：" + shown + "（" + failure->text + "）"};
        const http::ResponseHead& head = std::get<http::Response>(answer).head;
        const auto locations = head.values("location");
        if (head.status < 300 || head.status > 399 || locations.empty()) return {std::nullopt, no_user_id_line(shown)};
        // Resolved against the address just asked, not the first link, because a relative Location
        // refers to its own request.
        auto next = http::resolve_url(current, locations.front());
        if (!next) return {std::nullopt, no_user_id_line(shown)};
        current = std::move(*next);
    }
}

// The outcome holds an id, an error, or neither when `request` gives no settings.
UserIdOutcome user_id_of(std::string_view text, const std::function<std::optional<LinkRequest>()>& request) {
    const UserText read = read_user_text(text);
    UserIdOutcome out;
    std::string id;
    if (const auto* plain = std::get_if<UserIdText>(&read)) {
        id = plain->id;
    } else if (const auto* none = std::get_if<NoUserId>(&read)) {
        out.error = "[ERR] " + no_user_id_line(none->link);
        return out;
    } else if (const auto* profile = std::get_if<ProfileAddress>(&read)) {
        id = profile->id;
    } else {
        // Called only for a share link, so the other kinds of text need no request settings.
        const auto settings = request();
        if (!settings) return out;  // the caller has said why
        http::Client client;
        // The share link is the one kind left here; std::get would throw if UserText held another
        // kind not handled above.
        LinkOutcome got = follow_share_link(client, std::get<ShareLink>(read).link, *settings);
        if (!got.id) {
            out.error = "[ERR] " + got.error;
            return out;
        }
        id = std::move(*got.id);
    }
    // The id becomes a folder name, whether it was typed or a link led to it.
    if (const auto problem = user_id_problem(id)) {
        out.error = "[ERR] 用户ID无效（" + *problem + "）：" + shown_escaped(id);
        return out;
    }
    // Tells the user which id an address led to; a typed id needs no such line. It must be built
    // before `id` is moved from.
    if (!std::holds_alternative<UserIdText>(read)) out.resolved_line = "[INFO] 链接对应的用户ID：" + id;
    out.id = std::move(id);
    return out;
}
