#pragma once

#include "crawl/crawl.h"

// The program's exit status in command-line mode: how the run went, the most serious
// outcome of all its crawls. The window's exit status is always 0.
//
//   0    every crawl reached its end (the end of the feed, the page limit, or sync mode's
//        stop) and every video it met is complete on disk
//   1    the crawls ended, but some video failed, was left incomplete, or was passed over
//        because another run was downloading it, or a file asked for beside a video could
//        not be made (run again to finish)
//   3    a feed page failed, the service answered with an error result, or the feed stopped
//        without ending (a cursor that came back, an empty page naming a next page): a crawl
//        ended early
//   4    a crawl could not start: the configuration, the follow list or the save folder
//   2    option errors (the option parser ends the program)
//   130  stopped with Ctrl+C (the interrupt ends the program; shells report 128 + 2)
namespace exit_status {
inline constexpr int OK = 0;
inline constexpr int VIDEOS_FAILED = 1;
inline constexpr int OPTION_ERROR = 2;
inline constexpr int CRAWL_FAILED = 3;
inline constexpr int COULD_NOT_START = 4;
inline constexpr int STOPPED = 130;
}  // namespace exit_status

// The status one crawl's result stands for.
int exit_status_of(const CrawlResult& result);

// The more serious of two statuses: a stop over everything, then could not start, a failed
// crawl, failed videos, and last a clean run.
int more_serious_status(int a, int b);
