// The crawls started from a window, handed back to the window's thread when they end, with a
// queue of tasks standing in for the window's event queue.

#include "window/crawl_registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "video/observer.h"
#include "runlog/log_view.h"
#include "runlog/runlog.h"
#include "system/program_dir.h"
#include "tests/support/task_queue.h"
#include "tests/support/temp_dir.h"

namespace {

class Registry : public testing::Test {
protected:
    TempDir dir;  // no config.yaml: every crawl ends after its first line
    void SetUp() override {
        set_program_dir(dir.path());
        init_log_file(dir.path());
        start_log_file();
    }
};

TEST_F(Registry, AnEndedCrawlIsHandedBackOnTheWindowsThread) {
    TaskQueue window;
    int changes = 0;
    CrawlRegistry registry(window.poster(), [&] { ++changes; });
    LockedLines view;
    CrawlOptions options;
    options.user_id = "u1";
    options.text_widget = &view;
    registry.start(std::move(options), nullptr);
    EXPECT_EQ(registry.running(), 1);
    EXPECT_EQ(changes, 1);

    // Until the window's thread takes the hand-back, the crawl counts as running.
    ASSERT_TRUE(window.run());
    EXPECT_EQ(registry.running(), 0);
    EXPECT_EQ(changes, 2);
    std::lock_guard lock(view.mutex);
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_NE(view.lines[0].find("配置加载失败"), std::string::npos);
}

TEST_F(Registry, AHandBackAfterTheRegistryWentDoesNothing) {
    TaskQueue window;
    {
        CrawlRegistry registry(window.poster(), {});
        CrawlOptions options;
        options.user_id = "u1";
        registry.start(std::move(options), nullptr);
    }  // waits for the crawl, whose hand-back is still queued
    EXPECT_TRUE(window.run());
}

}  // namespace
