#include "crawl/exit_status.h"

int exit_status_of(const CrawlResult& result) {
    switch (result.end) {
        case CrawlEnd::ConfigFailed:
        case CrawlEnd::SaveDirFailed:
        case CrawlEnd::CookiesFailed:
        case CrawlEnd::LinkFailed: return exit_status::COULD_NOT_START;
        case CrawlEnd::PageFailed:
        case CrawlEnd::ServiceError:
        case CrawlEnd::CursorRepeated:
        case CrawlEnd::EmptyPageWithCursor: return exit_status::CRAWL_FAILED;
        case CrawlEnd::Stopped: return exit_status::STOPPED;
        case CrawlEnd::EndOfFeed:
        case CrawlEnd::PageLimit:
        case CrawlEnd::SyncStop: break;
    }
    return result.failed > 0 || result.busy > 0 || result.sidecars_missing > 0 ? exit_status::VIDEOS_FAILED
                                                                                 : exit_status::OK;
}

namespace {
int rank(int status) {
    switch (status) {
        case exit_status::OK: return 0;
        case exit_status::VIDEOS_FAILED: return 1;
        case exit_status::CRAWL_FAILED: return 2;
        case exit_status::COULD_NOT_START: return 3;
        case exit_status::OPTION_ERROR: return 4;
        default: return 5;  // a stop
    }
}
}  // namespace

int more_serious_status(int a, int b) { return rank(b) > rank(a) ? b : a; }
