#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// What a crawl tells a front end beyond its log lines, for a summary at a glance: where it
// saves, how many bytes arrive, which videos it completes.
//
// A crawl calls these methods from its own threads (with several downloads at once, from
// several threads together); an implementation must be thread-safe. bytes_received is called
// for every run of bytes that the network hands over, so it must cost no more than an atomic
// addition or two: a download never waits for its observer.
class CrawlObserver {
public:
    virtual ~CrawlObserver() = default;

    // The save folder exists, created or found; called once per crawl, before any download.
    virtual void save_dir_ready(const std::filesystem::path& /*save_path*/) {}

    // A download's body begins: `on_disk` bytes are there already, `total` is the expected
    // full size (0 when the server did not say).
    virtual void download_started(std::uint64_t /*on_disk*/, std::uint64_t /*total*/) {}

    // `count` more body bytes of a running download arrived.
    virtual void bytes_received(std::size_t /*count*/) {}

    // A download that started has ended, however it ended: `done` is on_disk plus every byte
    // reported as received, `total` as it was announced at the start.
    virtual void download_ended(std::uint64_t /*done*/, std::uint64_t /*total*/) {}

    // A video was downloaded complete (the crawl counts it).
    virtual void video_saved() {}
};

// One download's reports to an observer (none when null): the start once its size is known,
// every run of bytes, and the end, at the latest when the download is done with it. A download
// that needs another request (a capped answer, a restart from empty) starts again with what
// that request shows; the observer sees the earlier one end first.
class DownloadReport {
public:
    explicit DownloadReport(CrawlObserver* observer) : observer_(observer) {}
    ~DownloadReport() { end(); }
    DownloadReport(const DownloadReport&) = delete;
    DownloadReport& operator=(const DownloadReport&) = delete;

    void start(std::uint64_t on_disk, std::uint64_t total) {
        if (!observer_) return;
        end();
        started_ = true;
        done_ = on_disk;
        total_ = total;
        observer_->download_started(on_disk, total);
    }

    void received(std::size_t count) {
        if (!started_ || count == 0) return;
        done_ += count;
        observer_->bytes_received(count);
    }

    void end() {
        if (!started_) return;
        started_ = false;
        observer_->download_ended(done_, total_);
    }

private:
    CrawlObserver* observer_;
    bool started_ = false;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
};
