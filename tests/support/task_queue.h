#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "runlog/log_view.h"
#include "window/post_to_window.h"

// The window's thread in a test: tasks handed over from any thread wait until the test runs
// them. Every wait gives up after a long while, so that a task that never comes fails the
// test instead of hanging it.
class TaskQueue {
public:
    PostToWindow poster() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
            arrived_.notify_all();
        };
    }

    // Whether `count` tasks came to wait.
    bool wait(std::size_t count = 1) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, WAIT, [&] { return tasks_.size() >= count; });
    }

    // Every waiting task, once `count` of them wait (or the while has passed), not yet run.
    std::deque<std::function<void()>> take(std::size_t count = 1) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, WAIT, [&] { return tasks_.size() >= count; });
        return std::exchange(tasks_, {});
    }

    // Runs every waiting task once `count` of them wait; false when they did not come.
    bool run(std::size_t count = 1) {
        if (!wait(count)) return false;
        for (auto& task : take(count)) task();
        return true;
    }

private:
    static constexpr auto WAIT = std::chrono::seconds(20);
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> tasks_;
};

// A log view that any thread may write to; read `lines` under `mutex`.
struct LockedLines : LogView {
    std::mutex mutex;
    std::vector<std::string> lines;
    void append_line(std::string line) override {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    void show_progress(std::uint64_t, std::string) override {}
};
