// The follow list on any bytes: the text before the first NUL is the list, the rest an id.
// Every creator has an id that is listed once; removing an id leaves it listed nowhere and is
// done once and for all; an added id of plain letters and digits is listed afterwards (in a
// list that is UTF-8).
#include <algorithm>
#include <set>
#include <string>

#include "follow/follow_list.h"
#include "fuzz/fuzz_check.h"
#include "util/text.h"

namespace {

bool lists(const FollowList& list, std::string_view id) {
    return std::any_of(list.creators.begin(), list.creators.end(), [&](const Creator& c) { return c.id == id; });
}

bool plain_id(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [text, id] = split_at_nul(as_text(data, size));
    const FollowList list = parse_follow_list(text);
    std::set<std::string> ids;
    for (const Creator& creator : list.creators) {
        require(!creator.id.empty(), "no creator without an id");
        require(ids.insert(creator.id).second, "each id once");
        require(creator.id.front() != '#', "a comment is no id");
    }
    if (id.empty()) return 0;
    const std::string removed = remove_from_follow_list(text, id);
    require(!lists(parse_follow_list(removed), id), "a removed id is listed nowhere");
    require(remove_from_follow_list(removed, id) == removed, "removing again changes nothing");
    require(removed.size() <= text.size(), "removing never adds text");
    if (plain_id(id) && is_valid_utf8(text)) {
        const std::string added = add_to_follow_list(text, Creator{std::string(id), ""});
        require(lists(parse_follow_list(added), id), "an added id is listed");
        require(add_to_follow_list(added, Creator{std::string(id), ""}) == added, "adding again changes nothing");
    }
    return 0;
}
