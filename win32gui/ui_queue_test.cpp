// The Win32 window's hand-off: tasks from crawl threads run on the window's thread in the
// order they were handed over, one wake-up per batch, a progress line at its latest state.

#include "win32gui/ui_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(UiQueue, OneWakeUpPerBatchAndTasksInOrder) {
    int wakes = 0;
    UiQueue queue([&] { return ++wakes, true; });
    std::vector<std::string> ran;
    queue.post([&] { ran.push_back("a"); });
    queue.post([&] { ran.push_back("b"); });
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(ran.empty());  // nothing runs on the thread that hands over
    queue.run_pending();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    queue.post([&] { ran.push_back("c"); });
    EXPECT_EQ(wakes, 2);
    queue.run_pending();
    EXPECT_EQ(ran.back(), "c");
}

TEST(UiQueue, AWaitingProgressUpdateIsReplacedInItsPlace) {
    UiQueue queue([] { return true; });
    std::vector<std::string> ran;
    queue.post_keyed(1, [&] { ran.push_back("p1 10%"); });
    queue.post([&] { ran.push_back("line"); });
    queue.post_keyed(2, [&] { ran.push_back("p2 5%"); });
    queue.post_keyed(1, [&] { ran.push_back("p1 20%"); });
    queue.run_pending();
    EXPECT_EQ(ran, (std::vector<std::string>{"p1 20%", "line", "p2 5%"}));
    // Once run, the next update of the same line is a task of its own again.
    queue.post_keyed(1, [&] { ran.push_back("p1 30%"); });
    queue.run_pending();
    EXPECT_EQ(ran.back(), "p1 30%");
}

TEST(UiQueue, AWakeUpThatFailedIsTriedAgainByTheNextTask) {
    bool accept = false;
    int tries = 0;
    UiQueue queue([&] { return ++tries, accept; });
    int ran = 0;
    queue.post([&] { ++ran; });
    accept = true;
    queue.post([&] { ++ran; });
    EXPECT_EQ(tries, 2);
    queue.run_pending();
    EXPECT_EQ(ran, 2);
}

TEST(UiQueue, TasksFromManyThreadsKeepEachThreadsOrder) {
    std::atomic<int> wakes{0};
    UiQueue queue([&] { return ++wakes, true; });
    constexpr int THREADS = 4;
    constexpr int EACH = 2000;
    std::vector<std::vector<int>> seen(THREADS);
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) queue.post([&seen, t, i] { seen[t].push_back(i); });
        });
    }
    std::thread window([&] {
        while (!done) queue.run_pending();
        queue.run_pending();
    });
    for (std::thread& t : threads) t.join();
    done = true;
    window.join();
    for (int t = 0; t < THREADS; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(EACH));
        for (int i = 0; i < EACH; ++i) ASSERT_EQ(seen[t][i], i);
    }
    EXPECT_GE(wakes.load(), 1);
}

}  // namespace
