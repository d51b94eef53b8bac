// 检查登录's worker, with a queue of tasks standing in for the window's event queue: the outcome
// comes back on the window's thread, one check at a time, and a worker that has gone takes no
// outcome any more.

#include "window/login_check_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "runlog/log_view.h"
#include "tests/support/task_queue.h"
#include "tests/support/temp_dir.h"

namespace {

class LoginCheckWorkerTest : public ::testing::Test {
protected:
    // An empty id and an empty follow list: the check ends at once with its one line.
    void SetUp() override { dir.write("follow.txt", ""); }
    std::filesystem::path follow_file() const { return dir.path() / "follow.txt"; }

    TempDir dir;
    TaskQueue window;
    LockedLines view;
};

TEST_F(LoginCheckWorkerTest, TheOutcomeComesBackThroughTheWindowsQueueOneCheckAtATime) {
    LoginCheckWorker worker(window.poster());
    std::vector<std::string> outcomes;
    ASSERT_TRUE(worker.start("  ", follow_file(), &view, [&](const std::string& line) { outcomes.push_back(line); }));
    EXPECT_TRUE(worker.running());
    // A second press while the first runs starts nothing.
    EXPECT_FALSE(worker.start("x", follow_file(), &view, [&](const std::string& line) { outcomes.push_back("second " + line); }));

    auto tasks = window.take();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_TRUE(outcomes.empty());  // nothing reaches the window before its queue runs
    tasks.front()();
    EXPECT_EQ(outcomes, std::vector<std::string>{"[ERR] 用户ID不能为空！"});
    EXPECT_FALSE(worker.running());
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_TRUE(view.lines[0].ends_with("] [ERR] 用户ID不能为空！")) << view.lines[0];

    // Ended, it takes the next check.
    ASSERT_TRUE(worker.start("", follow_file(), &view, [&](const std::string& line) { outcomes.push_back(line); }));
    for (auto& task : window.take()) task();
    EXPECT_EQ(outcomes.size(), 2u);
}

TEST_F(LoginCheckWorkerTest, AnOutcomeArrivingAfterTheWorkerWentIsDropped) {
    bool called = false;
    std::optional<LoginCheckWorker> worker(std::in_place, window.poster());
    ASSERT_TRUE(worker->start("", follow_file(), &view, [&](const std::string&) { called = true; }));
    auto tasks = window.take();
    ASSERT_EQ(tasks.size(), 1u);
    worker.reset();
    tasks.front()();
    EXPECT_FALSE(called);
}

}  // namespace
