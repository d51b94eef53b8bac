#include "window/transfer_tally.h"

namespace {
constexpr auto RELAXED = std::memory_order_relaxed;
}  // namespace

TallyObserver::TallyObserver(TransferTally& tally, PostToWindow post, std::function<void(std::filesystem::path)> on_folder)
    : tally_(tally), post_(std::move(post)), on_folder_(std::move(on_folder)) {}

void TallyObserver::save_dir_ready(const std::filesystem::path& save_path) {
    if (!post_) return;
    post_([on_folder = on_folder_, save_path] {
        if (on_folder) on_folder(save_path);
    });
}

void TallyObserver::download_started(std::uint64_t on_disk, std::uint64_t total) {
    tally_.running_done.fetch_add(on_disk, RELAXED);
    tally_.running_total.fetch_add(total, RELAXED);
    if (total == 0) tally_.unsized_downloads.fetch_add(1, RELAXED);
    tally_.running_downloads.fetch_add(1, RELAXED);
}

void TallyObserver::bytes_received(std::size_t count) {
    tally_.bytes_received.fetch_add(count, RELAXED);
    tally_.running_done.fetch_add(count, RELAXED);
}

void TallyObserver::download_ended(std::uint64_t done, std::uint64_t total) {
    tally_.running_downloads.fetch_sub(1, RELAXED);
    if (total == 0) tally_.unsized_downloads.fetch_sub(1, RELAXED);
    tally_.running_total.fetch_sub(total, RELAXED);
    tally_.running_done.fetch_sub(done, RELAXED);
}

void TallyObserver::video_saved() { tally_.videos_saved.fetch_add(1, RELAXED); }
