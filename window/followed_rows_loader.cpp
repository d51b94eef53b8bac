#include "window/followed_rows_loader.h"

#include <utility>

FollowedRowsLoader::FollowedRowsLoader(std::filesystem::path follow_file, PostToWindow post, Shown shown, Reader read)
    : follow_file_(std::move(follow_file)),
      post_(std::move(post)),
      shown_(std::move(shown)),
      read_(std::move(read)),
      self_(std::make_shared<FollowedRowsLoader*>(this)),
      worker_([this](const std::stop_token& stop) { work(stop); }) {}

FollowedRowsLoader::~FollowedRowsLoader() {
    worker_.request_stop();
    if (worker_.joinable()) worker_.join();
}

void FollowedRowsLoader::request() {
    {
        std::lock_guard lock(mutex_);
        ++wanted_;
    }
    wanted_changed_.notify_one();
}

void FollowedRowsLoader::work(const std::stop_token& stop) {
    const std::weak_ptr<FollowedRowsLoader*> loader = self_;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!wanted_changed_.wait(lock, stop, [this] { return wanted_ > taken_; }) || stop.stop_requested()) return;
        // Every request made so far is answered by this one read.
        const std::uint64_t generation = taken_ = wanted_;
        lock.unlock();
        FollowedRows rows;
        try {
            rows = read_(follow_file_);
        } catch (...) {
            // The list stays as it was shown; the next request reads again.
            lock.lock();
            continue;
        }
        // The window outlives the loader, which joins this thread before it goes.
        post_([loader, generation, rows = std::move(rows)]() mutable {
            if (const auto self = loader.lock()) (*self)->show(generation, std::move(rows));
        });
        lock.lock();
    }
}

void FollowedRowsLoader::show(std::uint64_t generation, FollowedRows rows) {
    {
        std::lock_guard lock(mutex_);
        // A request came after this read began: its own read brings newer rows.
        if (generation != wanted_) return;
    }
    if (shown_) shown_(std::move(rows));
}
