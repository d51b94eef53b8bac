// The followed list read on a thread of the loader's own, with a reader that waits for the
// test's word and a queue of tasks standing in for the window's event queue.

#include "window/followed_rows_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/task_queue.h"

namespace {

constexpr auto WAIT = std::chrono::seconds(20);

// A reader that names each read ("read 1", "read 2", ...) in its one row and holds every read
// until the test lets it go.
class HeldReader {
public:
    FollowedRowsLoader::Reader reader() {
        return [this](const std::filesystem::path& file) {
            std::unique_lock lock(mutex_);
            const int number = ++started_;
            files_.push_back(file);
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_ >= number; });
            FollowedRows rows;
            rows.rows.push_back({{"read " + std::to_string(number), ""}, ""});
            threads_.push_back(std::this_thread::get_id());
            return rows;
        };
    }
    bool wait_started(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, WAIT, [&] { return started_ >= count; });
    }
    void release(int count) {
        std::lock_guard lock(mutex_);
        released_ = count;
        changed_.notify_all();
    }
    int started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    std::vector<std::filesystem::path> files() {
        std::lock_guard lock(mutex_);
        return files_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    int released_ = 0;
    std::vector<std::thread::id> threads_;
    std::vector<std::filesystem::path> files_;
};

// Lets every read go when a test ends early, before the loader waits for its read.
struct ReleaseAll {
    HeldReader& reader;
    ~ReleaseAll() { reader.release(1 << 30); }
};

std::vector<std::string> ids(const std::vector<FollowedRows>& shown) {
    std::vector<std::string> out;
    for (const FollowedRows& rows : shown) out.push_back(rows.rows.empty() ? "" : rows.rows.front().creator.id);
    return out;
}

}  // namespace

TEST(FollowedRowsLoader, ReadsOffTheCallersThreadAndHandsTheRowsToTheWindow) {
    TaskQueue window;
    HeldReader reader;
    std::vector<FollowedRows> shown;
    FollowedRowsLoader loader("list/follow.txt", window.poster(), [&](FollowedRows rows) { shown.push_back(std::move(rows)); },
                              reader.reader());
    const ReleaseAll release_all{reader};
    EXPECT_EQ(reader.started(), 0) << "nothing is read before it is asked for";
    // The request returns while the read is held.
    loader.request();
    ASSERT_TRUE(reader.wait_started(1));
    EXPECT_TRUE(shown.empty());
    reader.release(1);
    ASSERT_TRUE(window.run(1));
    EXPECT_EQ(ids(shown), std::vector<std::string>{"read 1"});
    EXPECT_EQ(reader.files(), std::vector<std::filesystem::path>{"list/follow.txt"});
    ASSERT_EQ(reader.threads().size(), 1u);
    EXPECT_NE(reader.threads().front(), std::this_thread::get_id());

    // Each later request reads afresh.
    loader.request();
    reader.release(2);
    ASSERT_TRUE(window.run(1));
    EXPECT_EQ(ids(shown), (std::vector<std::string>{"read 1", "read 2"}));
}

TEST(FollowedRowsLoader, RequestsDuringAReadMakeOneMoreReadAndOnlyItsRowsAreShown) {
    TaskQueue window;
    HeldReader reader;
    std::vector<FollowedRows> shown;
    FollowedRowsLoader loader("follow.txt", window.poster(), [&](FollowedRows rows) { shown.push_back(std::move(rows)); },
                              reader.reader());
    const ReleaseAll release_all{reader};
    loader.request();
    ASSERT_TRUE(reader.wait_started(1));
    for (int k = 0; k < 5; ++k) loader.request();
    reader.release(1);
    ASSERT_TRUE(reader.wait_started(2));
    reader.release(2);
    // Both reads hand their rows over; the first one's were outdated before they arrived.
    ASSERT_TRUE(window.run(2));
    EXPECT_EQ(ids(shown), std::vector<std::string>{"read 2"});
    EXPECT_EQ(reader.started(), 2);
}

TEST(FollowedRowsLoader, RowsOfAReadOutdatedAfterTheyWereHandedOverAreDropped) {
    TaskQueue window;
    HeldReader reader;
    std::vector<FollowedRows> shown;
    FollowedRowsLoader loader("follow.txt", window.poster(), [&](FollowedRows rows) { shown.push_back(std::move(rows)); },
                              reader.reader());
    const ReleaseAll release_all{reader};
    loader.request();
    reader.release(1);
    // The rows wait in the window's queue when the list is asked for again.
    ASSERT_TRUE(window.wait(1));
    loader.request();
    ASSERT_TRUE(reader.wait_started(2));
    reader.release(2);
    ASSERT_TRUE(window.run(2));
    EXPECT_EQ(ids(shown), std::vector<std::string>{"read 2"});
}

TEST(FollowedRowsLoader, ALoaderThatGoesDuringAReadWaitsForItAndShowsNothing) {
    TaskQueue window;
    HeldReader reader;
    int shown = 0;
    std::optional<FollowedRowsLoader> loader;
    loader.emplace("follow.txt", window.poster(), [&](FollowedRows) { ++shown; }, reader.reader());
    const ReleaseAll release_all{reader};
    loader->request();
    ASSERT_TRUE(reader.wait_started(1));
    std::thread closing([&] { loader.reset(); });
    reader.release(1);
    closing.join();
    // The read's rows were handed over before the loader had gone; they find it gone.
    ASSERT_TRUE(window.run(1));
    EXPECT_EQ(shown, 0);
}
