// Claims on Windows: a link at a video's name is found by the name's own attributes (the
// standard library's look at a link follows it here), and a refused lock names its reason.

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/temp_dir.h"
#include "video/file_claim.h"

namespace {

TEST(FileClaimWindows, ARefusedLockNamesItsReason) {
    const std::pair<DWORD, FileLock::Outcome> cases[] = {
        {ERROR_LOCK_VIOLATION, FileLock::Outcome::Busy},
        {ERROR_IO_PENDING, FileLock::Outcome::Busy},
        {ERROR_NOT_SUPPORTED, FileLock::Outcome::Unlockable},
        {ERROR_INVALID_FUNCTION, FileLock::Outcome::Unlockable},
        {ERROR_CALL_NOT_IMPLEMENTED, FileLock::Outcome::Unlockable},
        {ERROR_ACCESS_DENIED, FileLock::Outcome::Failed},
        {ERROR_INVALID_HANDLE, FileLock::Outcome::Failed},
    };
    for (const auto& [error, outcome] : cases) EXPECT_EQ(FileLock::refusal_of(error), outcome) << error;
}

// A symbolic link made with the system's own call: a link by its attributes, never claimed.
TEST(FileClaimWindows, ASymbolicLinkAtTheNameIsALink) {
    TempDir dir;
    dir.write("outside.txt", "precious");
    dir.write("plain.mp4", "partial");
    const auto link = dir.path() / "link.mp4";
    const auto target = dir.path() / "outside.txt";
    const BOOLEAN made = CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (!made || GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "this system makes no symbolic links for this user";
    EXPECT_TRUE(is_link(link));
    EXPECT_FALSE(is_link(dir.path() / "plain.mp4"));
    EXPECT_FALSE(is_link(dir.path() / "missing.mp4"));
    FileClaim claim(link);
    EXPECT_EQ(claim.outcome(), FileLock::Outcome::Link);
    EXPECT_FALSE(claim.busy());
    EXPECT_EQ(claim.open_for_writing(true).result, FileLock::Opened::Result::Busy);
    EXPECT_EQ(dir.read(target), "precious");
}

}  // namespace
