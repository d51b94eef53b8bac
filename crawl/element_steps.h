#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "feed/item_plan.h"
#include "http/http.h"
#include "video/item_steps.h"

struct CrawlSession;

// One element of a page as planned before it is handled: its plan, or why it cannot be had.
using Planned = std::variant<ItemPlan, std::string>;

Planned plan_element(const Json& item, long long page_num, std::size_t position);

// Handles one element as the crawl does, in sync mode when the crawl has it: an element that
// could not be planned or whose steps failed gets its "[WARN] 解析视频失败：…" line and counts
// as failed; the crawl goes on.
ItemOutcome handle_element(const CrawlSession& session, http::Client& client, const Planned& planned);
