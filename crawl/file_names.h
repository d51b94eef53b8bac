#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "feed/item_plan.h"

// The file an element will use, as far as planning can tell: an untitled video's name
// carries the time of planning, and the file it ends in is found by the end of its name.
std::string file_key(const ItemPlan& plan);

// Who a planned element's file belongs to: its video id, or, for an element without one,
// the place where it stood (which no id can be mistaken for).
std::string file_owner(const ItemPlan& plan, long long page_num, std::size_t position);

// The names one crawl gave its videos' files, so that no file ever holds two videos. Ids
// such as "x:1" and "x1" clean to one name: the first video planned takes it, every later
// one gets the name with a mark of its own id ("{title}_{id}_{mark}.mp4"), the same in every
// run that plans them in that order. Elements of one video share its file, as before.
// Used on the crawl's own thread, page by page in the feed's order.
class FileNames {
public:
    // Whether some other record (the save folder's archive) gives this name to another video.
    using TakenElsewhere = std::function<bool(const ItemPlan&)>;

    // Gives `plan` (a Fetch) the name its video may use, renamed when the usual one belongs to
    // another owner here or elsewhere. The error text when even the renamed one is taken or
    // too long.
    [[nodiscard]] std::optional<std::string> claim(ItemPlan& plan, const std::string& owner,
                                                   const TakenElsewhere& taken_elsewhere);

private:
    std::map<std::string, std::string> owner_of_;  // file key -> owner
};
