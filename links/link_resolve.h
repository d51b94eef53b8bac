#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "http/http.h"

// A share link followed to the profile it leads to.

constexpr int MAX_LINK_REDIRECTS = 10;

struct LinkRequest {
    std::vector<http::Header> headers;  // the configured User-Agent
    double timeout_seconds = 15;        // the configured time-out
    std::stop_token stop;
};

// The id, or the line (without a level) that says why there is none.
struct LinkOutcome {
    std::optional<std::string> id;
    std::string error;
};

// Follows the link's redirects one by one, at most MAX_LINK_REDIRECTS, over http and https
// only, until a Location (or the link itself) is a profile address of the service; the
// profile address itself is never requested. "链接中没有找到用户ID：{link}" when the redirects
// end elsewhere, go to another scheme or are too many; "链接解析失败：{link}（{why}）" when a
// request fails.
[[nodiscard]] LinkOutcome follow_share_link(http::Client& client, std::string_view link, const LinkRequest& request);

// What stands where a user id goes (see profile_link.h), as the id it names: an id unchanged,
// a profile address's id, a share link's id after its redirects. `request` is asked for only
// when a request must be made. `resolved_line` is "[INFO] 链接对应的用户ID：{id}" for a link.
struct UserIdOutcome {
    std::optional<std::string> id;
    std::string resolved_line;  // empty for a plain id
    std::string error;          // "[ERR] …" when there is no id
};
[[nodiscard]] UserIdOutcome user_id_of(std::string_view text,
                                       const std::function<std::optional<LinkRequest>()>& request);
