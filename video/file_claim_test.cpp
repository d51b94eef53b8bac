// Claims on video files: one holder at a time, across threads of this process (and, in
// file_claim_posix_test.cpp, across processes), whatever the number of contenders; the lock is
// the video file itself, so nothing is made beside it; and the holder writes only the file it
// locked.

#include "video/file_claim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using Result = FileLock::Opened::Result;

bool write_all(FileLock::Opened& opened, const std::string& bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), opened.file.get()) == bytes.size() &&
           std::fflush(opened.file.get()) == 0;
}

TEST(FileClaim, OneHolderAtATimeAndNothingMadeBesideTheVideo) {
    TempDir dir;
    const auto video = dir.path() / "a_1.mp4";
    dir.write("a_1.mp4", "partial");
    {
        FileClaim first(video);
        ASSERT_FALSE(first.busy());
        ASSERT_FALSE(first.missing());
        EXPECT_TRUE(FileClaim(video).busy());
        // One claim whatever the spelling of the path: the lock is on the file, not its name.
        EXPECT_TRUE(FileClaim(dir.path() / "." / "a_1.mp4").busy());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
    EXPECT_FALSE(FileClaim(video).busy());
    EXPECT_EQ(dir.read(video), "partial");
}

// Every contender that lets go of a claim it did not get leaves the holder's claim standing:
// the third and the fourth contender are turned away like the second.
TEST(FileClaim, ThreeAndFourContendersForOneVideo) {
    for (int contenders : {3, 4}) {
        TempDir dir;
        const auto video = dir.path() / "a_1.mp4";
        dir.write("a_1.mp4", "partial");
        {
            FileClaim holder(video);
            ASSERT_FALSE(holder.busy()) << contenders;
            for (int c = 2; c <= contenders; ++c) EXPECT_TRUE(FileClaim(video).busy()) << c << " of " << contenders;
        }
        FileClaim next(video);
        EXPECT_FALSE(next.busy()) << contenders;
        for (int c = 2; c <= contenders; ++c) EXPECT_TRUE(FileClaim(video).busy()) << c << " of " << contenders;
    }
}

TEST(FileClaim, AVideoWithoutAFileIsClaimedByMakingIt) {
    TempDir dir;
    const auto video = dir.path() / "a_1.mp4";
    FileClaim first(video);
    FileClaim second(video);
    ASSERT_TRUE(first.missing());
    ASSERT_TRUE(second.missing());
    EXPECT_FALSE(std::filesystem::exists(video)) << "a claim alone makes no file";

    auto opened = first.open_for_writing(true);
    ASSERT_EQ(opened.result, Result::Opened);
    EXPECT_EQ(opened.size, 0u);
    // The other contender finds the file made: it is the first one's, and stays untouched.
    EXPECT_EQ(second.open_for_writing(true).result, Result::Busy);
    EXPECT_TRUE(FileClaim(video).busy());
    ASSERT_TRUE(write_all(opened, "0123456789"));
    opened.file.reset();

    auto again = first.open_for_writing(false);
    ASSERT_EQ(again.result, Result::Opened);
    EXPECT_EQ(again.size, 10u);
    ASSERT_TRUE(write_all(again, "ab"));
    again.file.reset();
    EXPECT_EQ(dir.read(video), "0123456789ab");
    // Started again from empty: the same file, still claimed.
    auto anew = first.open_for_writing(true);
    ASSERT_EQ(anew.result, Result::Opened);
    EXPECT_EQ(anew.size, 0u);
    ASSERT_TRUE(write_all(anew, "xyz"));
    anew.file.reset();
    EXPECT_EQ(dir.read(video), "xyz");
    EXPECT_TRUE(FileClaim(video).busy());
}

TEST(FileClaim, TheHolderNeverWritesAnotherFileAtTheName) {
    TempDir dir;
    const auto video = dir.path() / "a_1.mp4";
    dir.write("a_1.mp4", "held");
    {
        FileClaim claim(video);
        ASSERT_FALSE(claim.busy());

        dir.write("other", "someone else's");
        std::error_code ec;
        std::filesystem::rename(dir.path() / "other", video, ec);
        // Windows refuses to replace a file that is open, as the claimed one is.
        if (!ec) {
            EXPECT_EQ(claim.open_for_writing(true).result, Result::Replaced);
            EXPECT_EQ(claim.open_for_writing(false).result, Result::Replaced);
            EXPECT_EQ(dir.read(video), "someone else's");
        }
        std::filesystem::remove(video);
        // Where a file deleted while open keeps its name until its last handle is gone
        // (Windows), the open finds the claimed file itself; elsewhere the name leads nowhere.
        const auto after = claim.open_for_writing(false);
        EXPECT_TRUE(after.result == Result::Replaced || after.result == Result::Opened);
    }
    EXPECT_FALSE(std::filesystem::exists(video)) << "a name that no longer leads to the file is not made again";
}

// A link at a video's name, to a file or to nowhere, is told apart from another task's claim:
// it is never followed, never claimed, never written through, and never "busy".
TEST(FileClaim, ALinkAtTheNameIsALinkNeverBusy) {
    TempDir dir;
    dir.write("outside.txt", "precious");
    dir.write("plain.mp4", "partial");
    const auto to_file = dir.path() / "to_file.mp4";
    const auto dangling = dir.path() / "dangling.mp4";
    std::error_code ec;
    std::filesystem::create_symlink(dir.path() / "outside.txt", to_file, ec);
    if (!ec) std::filesystem::create_symlink(dir.path() / "nowhere.mp4", dangling, ec);
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();

    EXPECT_FALSE(is_link(dir.path() / "plain.mp4"));
    EXPECT_FALSE(is_link(dir.path() / "missing.mp4"));
    EXPECT_FALSE(is_link(dir.path()));
    for (const auto& link : {to_file, dangling}) {
        EXPECT_TRUE(is_link(link)) << link;
        FileClaim claim(link);
        EXPECT_EQ(claim.outcome(), FileLock::Outcome::Link) << link;
        EXPECT_FALSE(claim.busy()) << link;
        EXPECT_FALSE(claim.missing()) << link;
        EXPECT_EQ(claim.open_for_writing(true).result, Result::Busy) << link;
    }
    EXPECT_EQ(dir.read(dir.path() / "outside.txt"), "precious");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere.mp4"));
}

// Threads racing for one video, which now and then disappears (the file deleted by its
// holder), so that the claims of files still missing race too: never two writers at once.
TEST(FileClaim, ThreadsRacingForOneVideoNeverWriteItTogether) {
    TempDir dir;
    const auto video = dir.path() / "a_1.mp4";
    for (int contenders : {3, 4, 8}) {
        std::atomic<int> writers{0}, most{0}, wins{0};
        std::barrier start(contenders);
        std::vector<std::thread> threads;
        for (int t = 0; t < contenders; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int i = 0; i < 150; ++i) {
                    FileClaim claim(video);
                    if (claim.busy()) continue;
                    auto opened = claim.open_for_writing(i % 2 == 0);
                    if (opened.result != Result::Opened) continue;
                    ++wins;
                    const int now = ++writers;
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                    std::fputc('0' + t, opened.file.get());
                    opened.file.reset();
                    --writers;
                    std::error_code ec;
                    if (i % 5 == 0) std::filesystem::remove(video, ec);
                }
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(most.load(), 1) << contenders;
        EXPECT_GT(wins.load(), 0) << contenders;
    }
}

}  // namespace
