#include "window/crawl_registry.h"

#include <exception>
#include <string>

#include "crawl/crawl.h"
#include "video/observer.h"
#include "runlog/runlog.h"

namespace {

// A crawl reports its own failures and is not meant to throw; should something escape all
// the same, it ends this crawl only, not the window and the other crawls.
void run_crawl(const CrawlOptions& options, const CrawlRegistry::Job& job) {
    try {
        if (job)
            job(options);
        else
            (void)crawl_kuaishou_videos(options);
    } catch (const std::exception& e) {
        try {
            log_info(std::string("[ERR] 爬取意外中断：") + e.what(), options.text_widget);
        } catch (...) {
        }
    } catch (...) {
    }
}

}  // namespace

CrawlRegistry::CrawlRegistry(PostToWindow post, std::function<void()> on_change)
    : post_(std::move(post)), on_change_(std::move(on_change)), self_(std::make_shared<CrawlRegistry*>(this)) {}

CrawlRegistry::~CrawlRegistry() {
    // All are asked first, so that they stop side by side; each jthread then joins.
    stop_all();
    crawls_.clear();
}

void CrawlRegistry::start(CrawlOptions options, std::unique_ptr<CrawlObserver> observer, Job job) {
    Crawl& crawl = crawls_.emplace_back();
    crawl.observer = std::move(observer);
    options.observer = crawl.observer.get();
    // The worker's hand-back is applied on this thread, after this function has returned, so
    // `crawl.worker` is in place by the time finish() looks for it.
    const std::weak_ptr<CrawlRegistry*> registry = self_;
    crawl.worker = std::jthread([post = post_, registry, &crawl, options = std::move(options),
                                 job = std::move(job)](std::stop_token stop) mutable {
        options.stop = std::move(stop);
        run_crawl(options, job);
        post([registry, done = &crawl] {
            if (const auto self = registry.lock()) (*self)->finish(done);
        });
    });
    if (on_change_) on_change_();
}

void CrawlRegistry::stop_all() {
    for (Crawl& crawl : crawls_) crawl.worker.request_stop();
}

void CrawlRegistry::finish(const Crawl* crawl) {
    // The worker has nothing left to do but return: joining it takes no time.
    crawls_.remove_if([crawl](const Crawl& c) { return &c == crawl; });
    if (on_change_) on_change_();
}
