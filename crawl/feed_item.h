#pragma once

#include <filesystem>
#include <string>

#include "crawl/feed_json.h"
#include "http/http.h"

class LogView;

// What one crawl carries from item to item.
struct ItemContext {
    http::Client& client;
    std::filesystem::path save_dir;
    long long page_num = 1;
    LogView* text_widget = nullptr;
};

// A failure inside the item steps; the crawl logs it and goes on with the next item.
struct ItemFailure {
    std::string text;
};

// Handles one element of `feeds`: names its file, skips a complete file, otherwise downloads
// or resumes it. Returns true when a download finished complete. Throws ItemFailure.
bool handle_feed_item(ItemContext& ctx, const Json& item, std::size_t position);
