#pragma once

#include <string>

#include "crawl/session.h"

class LogView;

// Runs one crawl of a user's profile feed to its end on the calling thread: loads the
// configuration, pages through the feed and downloads every video into the save folder.
// Every outcome is reported through log_info (and to `text_widget` when given).
void crawl_kuaishou_videos(const std::string& user_id, long long max_pages, LogView* text_widget);

// How a crawl ended: the way its page loop ended, or why it could not start.
enum class CrawlEnd {
    EndOfFeed,     // no more videos, or no next cursor
    CursorRepeated,  // the feed named a cursor already asked with: it went round, not to its end
    EmptyPageWithCursor,  // a page without videos that still named a next page: throttled or broken
    PageLimit,     // the page limit was reached
    SyncStop,      // sync mode's early stop on a page of known videos
    PageFailed,    // a feed page failed ("[ERR] 第 N 页请求失败"); `page_num` names it
    ServiceError,  // the service answered with a result other than 1
    Stopped,       // a stop request ended it
    ConfigFailed,  // could not start: the configuration could not be loaded
    SaveDirFailed, // could not start: the save folder could not be created
    CookiesFailed, // could not start: the cookie source named gave no cookies to send
    LinkFailed,    // could not start: the link given for the user leads to no user id
};

// What a crawl reports to its caller besides its lines.
struct CrawlResult {
    CrawlEnd end = CrawlEnd::EndOfFeed;
    long long page_num = 0;  // the page the crawl was on when it ended (0 before the first)
    long long saved = 0;     // videos downloaded complete (the done line's count)
    long long failed = 0;    // elements that failed, downloads that failed or ended incomplete
    long long busy = 0;      // videos passed over because another task was downloading them
    std::string check_line;  // a login check's outcome line (options.check_only)
    long long sidecars_missing = 0;  // whole videos without some file asked for beside them
};

// The same with everything a caller can ask of a crawl. A stop request ends it at its next
// safe point (between two pieces of a video, between two elements, during the pause between
// pages or a wait before a retry) with one line that names the videos completed so far, and
// no done line. With more than one job, the elements of each page are handled by that many
// workers, and the next page is asked for once they are all done.
CrawlResult crawl_kuaishou_videos(const CrawlOptions& options);
