#include "win32gui/ui_queue.h"

UiQueue::UiQueue(std::function<bool()> wake) : wake_(std::move(wake)) {}

void UiQueue::post(std::function<void()> task) { add(std::nullopt, std::move(task)); }

void UiQueue::post_keyed(std::uint64_t key, std::function<void()> task) { add(key, std::move(task)); }

void UiQueue::add(std::optional<std::uint64_t> key, std::function<void()> task) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (key) {
            if (const auto found = keyed_.find(*key); found != keyed_.end()) {
                pending_[found->second].task = std::move(task);
                return;
            }
            keyed_.emplace(*key, pending_.size());
        }
        pending_.push_back({key, std::move(task)});
        wake = !woken_;
        woken_ = true;
    }
    if (wake && !wake_()) {
        std::lock_guard lock(mutex_);
        woken_ = false;
    }
}

void UiQueue::run_pending() {
    std::vector<Entry> tasks;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(pending_);
        keyed_.clear();
        woken_ = false;
    }
    for (Entry& entry : tasks) entry.task();
}
