#pragma once

#include <QObject>

#include <functional>
#include <list>
#include <memory>
#include <thread>

#include "crawl/session.h"

class CrawlObserver;

// The crawls started from the window, each on a worker thread of its own that the registry
// owns together with the worker's stop source. Lives on the window's thread and is used only
// there.
//
// A worker that ends hands itself back through the event queue and is joined then. When the
// window closes the program ends at once, abandoning the workers wherever they are; only a
// registry destroyed while the program goes on (a test) asks its crawls to stop and waits.
class CrawlRegistry final : public QObject {
public:
    // `on_change` runs on the registry's thread after a crawl starts and after one ends.
    explicit CrawlRegistry(std::function<void()> on_change);
    ~CrawlRegistry() override;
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

    std::function<void()> on_change_;
    std::list<Crawl> crawls_;
};
