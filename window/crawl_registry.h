#pragma once

#include <functional>
#include <list>
#include <memory>
#include <thread>

#include "crawl/session.h"
#include "window/post_to_window.h"

class CrawlObserver;

// The crawls started from the window, each on a worker thread of its own that the registry
// owns together with the worker's stop source. Lives on the window's thread and is used only
// there.
//
// A worker that ends hands itself back through `post` and is joined then. When the
// window closes the program ends at once, abandoning the workers wherever they are; only a
// registry destroyed while the program goes on (a test) asks its crawls to stop and waits.
class CrawlRegistry final {
public:
    // `post` hands tasks to the registry's thread. `on_change` runs on that thread after a
    // crawl starts and after one ends.
    CrawlRegistry(PostToWindow post, std::function<void()> on_change);
    ~CrawlRegistry();
    CrawlRegistry(const CrawlRegistry&) = delete;
    CrawlRegistry& operator=(const CrawlRegistry&) = delete;

    // What a worker runs with its options: one crawl, or a run of several creators.
    using Job = std::function<void(const CrawlOptions& options)>;

    // Runs crawl_kuaishou_videos(options) (or `job`, when given) on a new worker, with the
    // worker's stop token and `observer`, which the registry keeps alive until it has ended.
    void start(CrawlOptions options, std::unique_ptr<CrawlObserver> observer, Job job = {});

    // Asks every running crawl to stop at its next safe point; returns at once.
    void stop_all();

    // Crawls started and not yet handed back.
    int running() const { return static_cast<int>(crawls_.size()); }

private:
    struct Crawl {
        std::unique_ptr<CrawlObserver> observer;
        std::jthread worker;
    };

    void finish(const Crawl* crawl);

    PostToWindow post_;
    std::function<void()> on_change_;
    std::list<Crawl> crawls_;
    // Lives as long as the registry: a hand-back that arrives after the registry has gone
    // finds it expired and does nothing.
    std::shared_ptr<CrawlRegistry*> self_;
};
