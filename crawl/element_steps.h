#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "crawl/file_names.h"
#include "feed/item_plan.h"
#include "http/http.h"
#include "video/item_steps.h"

struct CrawlSession;

// One element of a page as planned before it is handled: its plan, or why it cannot be had.
using Planned = std::variant<ItemPlan, std::string>;

// Plans one element and gives a video's plan the name of its file in this crawl: a name
// that this crawl, or the archive in sync mode, gives another video is not used (see
// FileNames). Called page by page in the feed's order, on the crawl's own thread.
Planned plan_element(const CrawlSession& session, FileNames& names, const Json& item, long long page_num,
                     std::size_t position);

// Handles one element as the crawl does, in sync mode when the crawl has it (with one line
// first when its file was renamed): an element that
// could not be planned or whose steps failed gets its "[WARN] 解析视频失败：…" line and counts
// as failed; the crawl goes on.
ItemOutcome handle_element(const CrawlSession& session, http::Client& client, const Planned& planned);
