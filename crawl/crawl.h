#pragma once

#include <string>

class LogView;

// Runs one crawl of a user's profile feed to its end on the calling thread: loads the
// configuration, pages through the feed and downloads every video into the save folder.
// Every outcome is reported through log_info (and to `text_widget` when given).
void crawl_kuaishou_videos(const std::string& user_id, long long max_pages, LogView* text_widget);
