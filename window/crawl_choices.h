#pragma once

#include "config/config.h"
#include "config/run_keys.h"

// What the window passes to every crawl beyond the two entries: the check box "只下载新视频"
// and the number box "同时下载". Both start from config.yaml when the window opens and are
// passed explicitly at every press, so a crawl started from the window never falls back to
// the configuration for them.
struct CrawlChoices {
    bool sync = false;
    int jobs = 1;
    int auto_sync_hours = 0;  // 自动同步 every so many hours; 0: off
};

// The number box's range: the range `concurrent_downloads` accepts.
inline constexpr int MIN_JOBS = 1;
inline constexpr int MAX_JOBS = MAX_CONCURRENT_DOWNLOADS;

// The choices that `config` holds: `sync: true` checks the box; a whole number in
// `concurrent_downloads` sets the number box, held within 1 to 8; `auto_sync_hours` from 1 to
// 168 turns 自动同步 on. Anything else, or a key that is missing, leaves the default
// (unchecked, 1, off).
CrawlChoices crawl_choices_from(const Config& config);

// The same, read from config.yaml now; the defaults when the file cannot be read.
CrawlChoices initial_crawl_choices();
