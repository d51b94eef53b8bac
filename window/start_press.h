#pragma once

#include <optional>
#include <string>

#include "crawl/session.h"

class LogView;

// What the window shows at the moment 开始下载 is pressed (or Enter in an entry).
struct PressInputs {
    std::string user_id;    // the user id entry's text, UTF-8, as typed
    std::string max_pages;  // the page limit entry's text
    bool sync = false;      // 只下载新视频
    int jobs = 1;           // 同时下载
};

// The start button's rule, on the window's thread: trims both entries, reports input problems
// to `text_widget` (and, like every log line, to standard output and the log file), and gives
// the options of the one crawl the press starts, or none when the user id is empty. The check
// box and the number box go in as explicit values, so that the configuration's own keys never
// decide for a crawl started from the window; the stop token and the observer are the crawl
// registry's to add.
std::optional<CrawlOptions> read_start_press(const PressInputs& inputs, LogView* text_widget);
