// Editing a user's file on POSIX: through a link (the link stays a link, the real file
// changes), the mode kept or chosen, writers in separate processes losing no edit, and a
// failure to write leaving the old file and nothing beside it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "system/user_file.h"
#include "tests/support/temp_dir.h"

namespace {

std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

UserFileEditor add_line(const std::string& line) {
    return [line](const std::optional<std::string>& current) { return current.value_or("") + line + "\n"; };
}

mode_t mode_of(const std::filesystem::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_mode & 07777;
}

TEST(UserFilePosix, ThroughALinkTheRealFileChangesAndTheLinkStaysALink) {
    for (bool real_exists : {true, false}) {
        TempDir dir;
        std::filesystem::create_directory(dir.path() / "dotfiles");
        const auto real = dir.path() / "dotfiles" / "follow.txt";
        if (real_exists) dir.write("dotfiles/follow.txt", "3xa\n");
        // A relative link, through a second link, as a dotfiles manager makes them.
        std::filesystem::create_symlink("dotfiles/follow.txt", dir.path() / "middle.txt");
        std::filesystem::create_symlink("middle.txt", dir.path() / "follow.txt");
        SCOPED_TRACE(real_exists);
        EXPECT_EQ(edit_user_file(dir.path() / "follow.txt", add_line("3xb"), NewFileMode::Shared), std::nullopt);
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "follow.txt"));
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "middle.txt"));
        EXPECT_EQ(dir.read(real), real_exists ? "3xa\n3xb\n" : "3xb\n");
        EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"dotfiles", "follow.txt", "middle.txt"}));
        EXPECT_EQ(names_in(dir.path() / "dotfiles"), std::set<std::string>{"follow.txt"});
    }
}

TEST(UserFilePosix, ALinkLoopIsAnError) {
    TempDir dir;
    std::filesystem::create_symlink("b", dir.path() / "a");
    std::filesystem::create_symlink("a", dir.path() / "b");
    EXPECT_TRUE(edit_user_file(dir.path() / "a", add_line("x"), NewFileMode::Shared).has_value());
}

// A shared file keeps its mode; a file for the user alone is, or becomes, the user's only.
TEST(UserFilePosix, AFileKeepsItsModeAndANewOneGetsTheChosenOne) {
    const mode_t old_umask = ::umask(022);
    struct Case {
        std::optional<mode_t> existing;
        NewFileMode mode;
        mode_t expected;
    };
    for (const Case& c : {Case{0600, NewFileMode::Shared, 0600}, Case{0640, NewFileMode::Private, 0600},
                          Case{0744, NewFileMode::Private, 0700}, Case{0604, NewFileMode::Shared, 0604},
                          Case{std::nullopt, NewFileMode::Private, 0600},
                          Case{std::nullopt, NewFileMode::Shared, 0644}}) {
        TempDir dir;
        const auto file = dir.path() / "follow.txt";
        if (c.existing) {
            dir.write("follow.txt", "a\n");
            ASSERT_EQ(::chmod(file.c_str(), *c.existing), 0);
        }
        EXPECT_EQ(edit_user_file(file, add_line("b"), c.mode), std::nullopt);
        EXPECT_EQ(mode_of(file), c.expected) << std::oct << c.existing.value_or(0);
    }
    ::umask(old_umask);
}

// Runs `body` in a child process and gives its exit status.
template <typename Body>
int in_child(Body body) {
    const pid_t child = ::fork();
    if (child == 0) _exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(UserFilePosix, TwoProcessesEditingAtOnceLoseNoEdit) {
    TempDir dir;
    const auto file = dir.path() / "follow.txt";
    constexpr int ROUNDS = 300;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = ::fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            int failures = 0;
            for (int i = 0; i < ROUNDS; ++i)
                if (edit_user_file(file, add_line("p" + std::to_string(w) + "-" + std::to_string(i)),
                                   NewFileMode::Shared))
                    ++failures;
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::istringstream in(dir.read(file));
    std::multiset<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.insert(line);
    EXPECT_EQ(lines.size(), 2u * ROUNDS);
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < ROUNDS; ++i)
            EXPECT_EQ(lines.count("p" + std::to_string(w) + "-" + std::to_string(i)), 1u) << w << "-" << i;
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"follow.txt"});
}

// A folder the editor may not write to, and a write cut short (the file size limit): the old
// file stays as it was, with its mode, and nothing is left beside it.
TEST(UserFilePosix, AFailedWriteLeavesTheOldFile) {
    const std::string old_text = "# 留着\n3xa\n";
    {
        TempDir dir;
        const auto file = dir.path() / "follow.txt";
        dir.write("follow.txt", old_text);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        const int status = in_child([&] {
            // Root may write anywhere: the edit is made as nobody.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 3;
            return edit_user_file(file, add_line("3xb"), NewFileMode::Shared) ? 0 : 1;
        });
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(status, 0) << "the edit should have failed";
        EXPECT_EQ(dir.read(file), old_text);
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"follow.txt"});
    }
    {
        TempDir dir;
        const auto file = dir.path() / "follow.txt";
        dir.write("follow.txt", old_text);
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        const int status = in_child([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{16, 16};
            if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 3;
            return edit_user_file(file, add_line(std::string(100, 'x')), NewFileMode::Shared) ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "the edit should have failed";
        EXPECT_EQ(dir.read(file), old_text);
        EXPECT_EQ(mode_of(file), 0600u);
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"follow.txt"});
    }
}

}  // namespace
