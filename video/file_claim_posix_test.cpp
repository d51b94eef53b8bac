// Claims on video files across processes: another process is turned away while one holds the
// video, a killed holder frees it at once, and of three or four processes racing for one video
// (with or without a file yet) exactly one writes it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "video/file_claim.h"

namespace {

TEST(FileClaimProcesses, AnotherProcessSeesItBusyAndAKilledHolderFreesIt) {
    TempDir dir;
    const auto video = dir.path() / "a_1.mp4";
    dir.write("a_1.mp4", "partial");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileClaim held(video);
        const char c = held.busy() || held.missing() ? 'n' : 'y';
        (void)!write(ready[1], &c, 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_TRUE(FileClaim(video).busy());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(FileClaim(video).busy());
    close(ready[0]);
    close(ready[1]);
}

// Each process claims the video once, all let go at the same moment, and the one that could
// open it for writing keeps it a while: exactly one of them may write.
TEST(FileClaimProcesses, OfThreeOrFourProcessesExactlyOneWrites) {
    for (bool file_exists : {true, false}) {
        for (int contenders : {3, 4}) {
            TempDir dir;
            const auto video = dir.path() / "a_1.mp4";
            if (file_exists) dir.write("a_1.mp4", "partial");
            int go[2], verdicts[2];
            ASSERT_EQ(pipe(go), 0);
            ASSERT_EQ(pipe(verdicts), 0);
            std::vector<pid_t> children;
            for (int i = 0; i < contenders; ++i) {
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    close(go[1]);
                    char start;
                    (void)!read(go[0], &start, 1);
                    FileClaim claim(video);
                    auto opened = claim.open_for_writing(false);
                    const char verdict = opened.result == FileLock::Opened::Result::Opened ? 'w' : 'p';
                    if (verdict == 'w') {
                        std::fputc('0' + i, opened.file.get());
                        opened.file.reset();  // flushed here: _exit below flushes nothing
                    }
                    (void)!write(verdicts[1], &verdict, 1);
                    usleep(300 * 1000);  // hold while the others try
                    _exit(0);
                }
                children.push_back(child);
            }
            close(go[0]);
            close(go[1]);  // all start at once
            int writers = 0;
            for (int i = 0; i < contenders; ++i) {
                char verdict = 0;
                ASSERT_EQ(read(verdicts[0], &verdict, 1), 1);
                writers += verdict == 'w';
            }
            for (pid_t child : children) waitpid(child, nullptr, 0);
            close(verdicts[0]);
            close(verdicts[1]);
            EXPECT_EQ(writers, 1) << contenders << " contenders, file there: " << file_exists;
            EXPECT_EQ(dir.read(video).size(), file_exists ? 8u : 1u);
        }
    }
}

}  // namespace

// A refused lock names its reason: another holder, a file system that has no locks (network
// mounts answer ENOLCK or EOPNOTSUPP), or a failure; never "another task" for all three.
TEST(FileClaimProcesses, ARefusedLockNamesItsReason) {
    const std::pair<int, FileLock::Outcome> cases[] = {
        {EWOULDBLOCK, FileLock::Outcome::Busy},      {ENOLCK, FileLock::Outcome::Unlockable},
        {EOPNOTSUPP, FileLock::Outcome::Unlockable}, {ENOTSUP, FileLock::Outcome::Unlockable},
        {ENOSYS, FileLock::Outcome::Unlockable},     {EIO, FileLock::Outcome::Failed},
        {EBADF, FileLock::Outcome::Failed},
    };
    for (const auto& [error, outcome] : cases)
        EXPECT_EQ(FileLock::refusal_of(static_cast<unsigned long>(error)), outcome) << error;
}

// What cannot be opened to be locked (no permission to read it) is a failure with its error,
// not another task's file.
TEST(FileClaimProcesses, AFileThatCannotBeOpenedIsAFailureNotBusy) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser opens every file";
    TempDir dir;
    const auto video = dir.path() / "a_1.mp4";
    dir.write("a_1.mp4", "partial");
    std::filesystem::permissions(video, std::filesystem::perms::none);
    FileClaim claim(video);
    EXPECT_FALSE(claim.busy());
    EXPECT_EQ(claim.outcome(), FileLock::Outcome::Failed);
    EXPECT_EQ(claim.error(), EACCES);
}
