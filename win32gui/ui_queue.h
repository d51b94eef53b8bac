#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// Tasks handed from any thread to the window's thread. A task handed over goes into the
// queue, and the first one after the queue was emptied wakes the window's thread (one posted
// window message), which then runs everything queued, in the order it was handed over.
//
// A keyed task replaces a task of the same key that is still waiting, in its place: a
// download's progress line is shown at its latest state however many updates arrive while
// the window is busy, and the window's own message queue (10,000 messages at most) never
// fills up with them.
class UiQueue {
public:
    // `wake` asks the window's thread to call run_pending soon; false when it could not (the
    // next task tries again, and the window's timer runs the queue as well).
    explicit UiQueue(std::function<bool()> wake);
    UiQueue(const UiQueue&) = delete;
    UiQueue& operator=(const UiQueue&) = delete;

    void post(std::function<void()> task);
    void post_keyed(std::uint64_t key, std::function<void()> task);

    // On the window's thread: runs the tasks waiting now. Tasks they hand over in turn run at
    // the next call.
    void run_pending();

private:
    struct Entry {
        std::optional<std::uint64_t> key;
        std::function<void()> task;
    };

    void add(std::optional<std::uint64_t> key, std::function<void()> task);

    std::function<bool()> wake_;
    std::mutex mutex_;
    std::vector<Entry> pending_;
    std::unordered_map<std::uint64_t, std::size_t> keyed_;  // key → place in pending_
    bool woken_ = false;
};
