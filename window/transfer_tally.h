#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "video/observer.h"
#include "window/post_to_window.h"

// Totals over every crawl started from the window since it opened, written by the crawls'
// threads and read by the status bar on the window's thread. Plain atomics, so that a
// download never waits for the window; a reader may see one download's start before its
// size and must hold what it shows within range.
struct TransferTally {
    std::atomic<std::uint64_t> bytes_received{0};  // body bytes of every download
    std::atomic<std::uint64_t> videos_saved{0};    // downloads that ended complete
    // The downloads running now: bytes on disk or received, and expected full sizes.
    std::atomic<std::uint64_t> running_done{0};
    std::atomic<std::uint64_t> running_total{0};
    std::atomic<int> running_downloads{0};
    std::atomic<int> unsized_downloads{0};  // running downloads whose size the server did not say
};

// The observer of one crawl started from the window: counts into the tally, and hands the
// save folder over to `on_folder`, which runs on the window's thread through `post`.
class TallyObserver final : public CrawlObserver {
public:
    TallyObserver(TransferTally& tally, PostToWindow post, std::function<void(std::filesystem::path)> on_folder);

    void save_dir_ready(const std::filesystem::path& save_path) override;
    void download_started(std::uint64_t on_disk, std::uint64_t total) override;
    void bytes_received(std::size_t count) override;
    void download_ended(std::uint64_t done, std::uint64_t total) override;
    void video_saved() override;

private:
    TransferTally& tally_;
    PostToWindow post_;
    std::function<void(std::filesystem::path)> on_folder_;
};
