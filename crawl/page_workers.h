#pragma once

#include <memory>
#include <vector>

#include "feed/feed_json.h"
#include "http/http.h"

struct CrawlSession;
class FileNames;

// What the workers made of one page's elements.
struct PageWork {
    long long counted = 0;  // videos downloaded complete
    long long failed = 0;   // elements that failed, downloads that failed or ended incomplete
    long long busy = 0;     // videos passed over because another task was downloading them
    bool stopped = false;   // a stop request ended the page's work
};

// Handles the elements of one page several at a time: one worker thread per client in
// `clients` (each keeps its client, and so its connections, from page to page), each taking
// the next element and handling it from start to finish, so that the lines of one element
// keep their order. Elements that map to the same file, or name the same video, go to one
// worker, in the page's order, so that the later one finds the earlier one's file (and its
// record) as a single worker would; `names` gives the files their names in page order.
// Returns when every worker is done; item failures are logged as the crawl logs them.
PageWork handle_page_at_once(const CrawlSession& session, std::vector<std::unique_ptr<http::Client>>& clients,
                             FileNames& names, const Json& feeds, long long page_num);
