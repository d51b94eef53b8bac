#pragma once

#include <string>

#include "crawl/session.h"

class LogView;

// Runs one crawl of a user's profile feed to its end on the calling thread: loads the
// configuration, pages through the feed and downloads every video into the save folder.
// Every outcome is reported through log_info (and to `text_widget` when given).
void crawl_kuaishou_videos(const std::string& user_id, long long max_pages, LogView* text_widget);

// The same with everything a caller can ask of a crawl. A stop request ends it at its next
// safe point (between two pieces of a video, between two elements, during the pause between
// pages or a wait before a retry) with one line that names the videos completed so far, and
// no done line. With more than one job, the elements of each page are handled by that many
// workers, and the next page is asked for once they are all done.
void crawl_kuaishou_videos(const CrawlOptions& options);
