#pragma once

#include <functional>
#include <string>

class LogView;
class QLineEdit;

// The start button's action, on the window's thread: reads both entries, reports input
// problems to `text_widget` (and, like every log line, to standard output and the log file),
// and starts one crawl on a new detached worker. Returns at once; the entries keep their text.
void start_download_btn_click(const QLineEdit& user_id_entry, const QLineEdit& max_pages_entry,
                              LogView* text_widget);

// How an accepted click starts its crawl.
using CrawlStarter = std::function<void(std::string user_id, long long max_pages, LogView* text_widget)>;

// The click with the way of starting the crawl given: the button passes start_crawl_worker,
// tests pass a recorder to see exactly what a click asked for.
void start_download(const QLineEdit& user_id_entry, const QLineEdit& max_pages_entry, LogView* text_widget,
                    const CrawlStarter& start_crawl);

// Runs crawl_kuaishou_videos on a new worker thread that nobody waits for: it may still be
// running when the window closes, and is then abandoned with the process.
void start_crawl_worker(std::string user_id, long long max_pages, LogView* text_widget);
