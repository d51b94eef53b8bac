#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// What a user typed where a user id goes (-u, the window's 用户ID field, 关注, a line of
// follow.txt): the id itself, the service's profile address, a whole share message, or a
// share link that leads to a profile address through redirects.

// The user id in a profile address of the service, http(s)://<any host under kuaishou.com>/
// profile/<id>, with or without a query, a fragment or a trailing slash. nullopt for any other
// address (another host, an IP address, another path, another scheme).
[[nodiscard]] std::optional<std::string> profile_id_in_address(std::string_view url);

// How the text is to be taken.
struct UserIdText {
    std::string id;  // an id as it was given
};
struct ProfileAddress {
    std::string link;  // the address found
    std::string id;    // the id it names; no request needed
};
struct ShareLink {
    std::string link;  // an http(s) address to follow until it names a profile
};
struct NoUserId {
    std::string link;  // the text or address in which no id can be found
};
using UserText = std::variant<UserIdText, ProfileAddress, ShareLink, NoUserId>;

// Text that does not name an address is an id, unchanged. Text that begins with an http(s)
// address, or a message with one inside, is taken by its first http(s) address; any other
// address (javascript:, file:, …) or an address that cannot be read gives NoUserId.
[[nodiscard]] UserText read_user_text(std::string_view text);

// Whether the text is taken by an address (a link, a share message, or an address that names
// no id) rather than as an id.
[[nodiscard]] bool names_an_address(std::string_view text);

// Why the text cannot stand where a user id goes, as "用户ID无效（{why}）：{id}"; nullopt when it
// can. Only a plain id is judged here: an address is judged by the id it leads to, once it
// has been followed (user_id_of).
[[nodiscard]] std::optional<std::string> user_text_problem(std::string_view text);

// "链接中没有找到用户ID：{link}"
[[nodiscard]] std::string no_user_id_line(std::string_view link);
