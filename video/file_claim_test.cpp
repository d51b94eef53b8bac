// Claims on video files: one holder at a time, across threads of this process as across
// processes, nothing left in the lock folder afterwards, and one claim per file whatever the
// spelling of its folder.

#include "video/file_claim.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

TEST(FileLock, OneHolderAtATimeAndNothingLeftBehind) {
    TempDir dir;
    const auto file = dir.path() / "claim.lock";
    {
        FileLock first = FileLock::try_lock(file);
        ASSERT_EQ(first.outcome(), FileLock::Outcome::Locked);
        EXPECT_EQ(FileLock::try_lock(file).outcome(), FileLock::Outcome::Busy);
        FileLock moved = std::move(first);
        EXPECT_EQ(FileLock::try_lock(file).outcome(), FileLock::Outcome::Busy);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(FileLock::try_lock(file).outcome(), FileLock::Outcome::Locked);
    EXPECT_EQ(FileLock::try_lock(dir.path() / "missing" / "claim.lock").outcome(), FileLock::Outcome::Unavailable);
}

TEST(FileLock, AnotherProcessSeesItBusyAndAKilledHolderFreesIt) {
    TempDir dir;
    const auto file = dir.path() / "claim.lock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileLock held = FileLock::try_lock(file);
        const char c = held.outcome() == FileLock::Outcome::Locked ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(FileLock::try_lock(file).outcome(), FileLock::Outcome::Busy);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The stale file stays behind the killed holder, and does not block anybody.
    EXPECT_EQ(FileLock::try_lock(file).outcome(), FileLock::Outcome::Locked);
    close(ready[0]);
    close(ready[1]);
}

TEST(FileLock, ThreadsRacingForOneFileNeverHoldItTogether) {
    TempDir dir;
    const auto file = dir.path() / "claim.lock";
    std::atomic<int> holders{0}, most{0}, wins{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                FileLock lock = FileLock::try_lock(file);
                if (lock.outcome() != FileLock::Outcome::Locked) continue;
                ++wins;
                const int now = ++holders;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                --holders;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_GT(wins.load(), 0);
}

TEST(FileClaim, OneClaimFileWhateverTheSpellingOfTheFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "videos" / "u");
    std::filesystem::create_directory_symlink(dir.path() / "videos" / "u", dir.path() / "link");
    const auto locks = dir.path() / "locks";
    const auto plain = claim_file_for(locks, dir.path() / "videos" / "u" / "a_1.mp4");
    EXPECT_EQ(claim_file_for(locks, dir.path() / "videos" / "." / "u" / "a_1.mp4"), plain);
    EXPECT_EQ(claim_file_for(locks, dir.path() / "link" / "a_1.mp4"), plain);
    EXPECT_NE(claim_file_for(locks, dir.path() / "videos" / "u" / "a_2.mp4"), plain);
    EXPECT_EQ(plain.parent_path(), locks);
}

}  // namespace
