#pragma once

#include <filesystem>
#include <string>

#include "crawl/feed_json.h"
#include "http/http.h"

struct CrawlSession;

// A failure inside the item steps; the crawl logs it and goes on with the next item.
struct ItemFailure {
    std::string text;
};

// What the item steps make of one element of `feeds` before they touch the disk or the
// network: its title, and either the reason it is passed over or its address and file name.
struct ItemPlan {
    enum class Action {
        NoAddress,  // neither address list has an entry: "[WARN] 无视频链接，跳过：{title}"
        NoUrl,      // the first address record has a blank url: passed over without a line
        Fetch,      // probe an existing file, then download or resume
    };
    Action action = Action::NoAddress;
    std::string video_title;
    std::string video_url;  // Fetch only
    std::string file_name;  // Fetch only: one path component, "{title}_{id}.mp4"
    bool untitled = false;  // the caption left nothing: the title is "无标题_" + the time
    const Json* element = nullptr;  // the element of `feeds` it was made from, alive with its page
};

// Reads one element of `feeds` at `position` on page `page_num`. Throws ItemFailure for a
// malformed element. Reads nothing but the element (and the clock, for an empty title).
ItemPlan plan_feed_item(const Json& item, long long page_num, std::size_t position);

enum class ItemOutcome {
    Counted,    // a download finished complete
    NotCounted, // skipped, passed over, or a download that failed or ended incomplete
    Stopped,    // the crawl was asked to stop during its download
};

// Handles one element of `feeds` on page `page_num`: names its file, skips a complete file,
// otherwise downloads or resumes it. Throws ItemFailure.
ItemOutcome handle_feed_item(const CrawlSession& session, http::Client& client, const Json& item, long long page_num,
                             std::size_t position);

// The same for an element already planned: the entry point of one element, start to finish,
// whichever worker runs it. Throws ItemFailure.
ItemOutcome handle_planned_item(const CrawlSession& session, http::Client& client, const ItemPlan& plan);
