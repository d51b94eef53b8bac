/*
 * Checks the PATH command in three ways: as text, by letting a real /bin/sh source it, and by
 * having add_to_path_linux_mac append it to files in a temporary home. The shell runs show that
 * the quoting holds for awkward directory names, and the search table fixes which existing lines
 * count as already registered. The file tests compare bytes as well as messages, because a refused
 * registration must leave both start-up files as they were.
 */
#include "pathreg/shell_rc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pathreg/pathreg.h"
#include "tests/support/test_home.h"

namespace {

// Runs the command the way a start-up file is read: sourced by /bin/sh, from a clean PATH,
// and returns PATH afterwards.
std::string path_after_sourcing(const TempDir& tmp, const std::string& command) {
    // Both paths are put in single quotes for the shell, so the temporary directory's own path
    // must not contain a single quote.
    const auto script = tmp.path() / "rc";
    const auto out = tmp.path() / "out";
    // Removed first, so that a script that fails cannot leave the previous directory's result to
    // be read.
    std::filesystem::remove(out);
    // HOME gets a recognisable value, so a $HOME or ~ that the shell expanded would show in the
    // result. printf '%s' adds no line end, and writing to a file keeps those at the end of PATH,
    // which command substitution would strip.
    write_bytes(script, "PATH=/usr/bin:/bin\nHOME=/home-from-script\n" + command + "\nprintf '%s' \"$PATH\" > '" +
                            out.string() + "'\n");
    // std::system hands the line to /bin/sh -c.
    const std::string run = ". '" + script.string() + "'";
    EXPECT_EQ(std::system(run.c_str()), 0) << command;
    return read_bytes(out);
}

TEST(ShellPathCommand, ShellTakesEveryCharacterOfTheDirectoryLiterally) {
    TempDir tmp;
    // This file appears only if the shell runs one of the touch commands hidden in the directory
    // names.
    const std::string trap = (tmp.path() / "ran").string();
    const std::vector<std::string> dirs = {
        "/opt/plain",
        "/opt/with space/and  two",
        "/opt/$HOME/${HOME}/$(echo x)",
        "/opt/\"double\" quotes",
        "/opt/`touch " + trap + "`",
        "/opt/$(touch " + trap + ")",
        "/opt/back\\slash\\",
        "/opt/it's",
        "'",
        "/opt/''/'\\''",
        "/opt/new\nline",
        "/opt/trailing line end\n",
        "/opt/a;b&&c|d>e",
        "~/not-home",
        "/opt/*?[ab]",
        "-n",
        "/opt/快手 下载",
    };
    for (const auto& dir : dirs) {
        EXPECT_EQ(path_after_sourcing(tmp, shell_path_command(dir)), "/usr/bin:/bin:" + dir) << dir;
    }
    // Looked at once after the loop: the file would remain whichever directory had created it.
    EXPECT_FALSE(std::filesystem::exists(trap)) << "a directory name was run as a command";
}

TEST(ShellPathCommand, QuotesTheDirectoryAndKeepsPathExpandable) {
    EXPECT_EQ(shell_path_command("/opt/a b"), "export PATH=\"$PATH\":'/opt/a b'");
    // The quote in it's closes the quoting, stands escaped as \' and opens the quoting again,
    // giving 'it'\''s'.
    EXPECT_EQ(shell_path_command("/opt/it's"), "export PATH=\"$PATH\":'/opt/it'\\''s'");
    EXPECT_EQ(unquoted_shell_path_command("/opt/a b"), "export PATH=$PATH:/opt/a b");
}

TEST(ShellPathCommand, FindsTheCommandInEitherFormAnywhereInTheText) {
    struct Case {
        const char* what;
        std::string text;
        std::string dir;
        bool found;
    };
    // The search is for plain text, so a comment or a longer line counts as found. "/opt/toolsX"
    // in quotes does not match "/opt/tools", because the closing quote is part of the text sought.
    // Lines that have the same effect but another spelling count as absent.
    const std::vector<Case> cases = {
        {"quoted, own line", "alias l=ls\n" + shell_path_command("/opt/my tools") + "\n", "/opt/my tools", true},
        {"quoted, single quote inside", shell_path_command("/opt/it's"), "/opt/it's", true},
        {"unquoted", "export PATH=$PATH:/opt/tools\n", "/opt/tools", true},
        {"commented out", "# export PATH=$PATH:/opt/tools\n", "/opt/tools", true},
        {"inside a longer line", "[ -d x ] && " + shell_path_command("/opt/tools") + " # mine", "/opt/tools", true},
        {"no line end at the end", "x=1\n" + shell_path_command("/opt/tools"), "/opt/tools", true},
        {"another directory", shell_path_command("/opt/other") + "\n", "/opt/tools", false},
        {"quoted longer directory", shell_path_command("/opt/toolsX") + "\n", "/opt/tools", false},
        {"differently quoted", "export PATH=\"$PATH:/opt/tools\"\n", "/opt/tools", false},
        {"prepended instead", "export PATH=/opt/tools:$PATH\n", "/opt/tools", false},
        {"empty file", "", "/opt/tools", false},
    };
    for (const auto& c : cases) EXPECT_EQ(has_shell_path_command(c.text, c.dir), c.found) << c.what;
}

// The real start-up-file routine against a temporary home folder.
class ShellRcFile : public ::testing::Test {
protected:
    TempDir home;
    // Declared after home, whose path it needs; the two file paths below depend on home in the
    // same way.
    ScopedEnv home_env{"HOME", home.path().string()};
    std::filesystem::path bashrc = home.path() / ".bashrc";
    std::filesystem::path zshrc = home.path() / ".zshrc";
};

TEST_F(ShellRcFile, AppendsOnALineOfItsOwnWhenTheFileLacksAFinalLineEnd) {
    // Without a final line end here, the line end that opens the addition closes the alias line;
    // otherwise the comment would be glued to it.
    write_bytes(bashrc, "alias ll='ls -l'");
    const PathResult result = add_to_path_linux_mac("/opt/ks dl");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, "已追加到.bashrc：/opt/ks dl\n提示：执行 source " + bashrc.string() + " 生效");
    EXPECT_EQ(read_bytes(bashrc),
              "alias ll='ls -l'\n# 快手下载工具自动添加PATH\nexport PATH=\"$PATH\":'/opt/ks dl'\n");
}

TEST_F(ShellRcFile, NeverWritesAFileItCannotReadAsUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The second row starts a three-byte character but has only one byte after it before the line
    // feed; the third encodes U+D800, which UTF-8 does not allow.
    const std::vector<Case> cases = {
        {"invalid byte", "export A=\xff\n"},
        {"cut multibyte sequence", "# \xe5\xbf\n"},
        {"encoded surrogate", "# \xed\xa0\x80\n"},
    };
    for (const auto& c : cases) {
        write_bytes(bashrc, c.bytes);
        // A usable .zshrc stands beside the damaged file to show that registration does not fall
        // back to it: the first file that exists is the one chosen.
        write_bytes(zshrc, "");
        const PathResult result = add_to_path_linux_mac("/opt/ks");
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.message, "添加失败：" + bashrc.string() + "不是有效的UTF-8文本（可手动添加）") << c.what;
        EXPECT_EQ(read_bytes(bashrc), c.bytes) << c.what;
        EXPECT_EQ(read_bytes(zshrc), "") << c.what;
    }
}

TEST_F(ShellRcFile, AStartUpFileThatCannotBeReadIsReportedAndLeftAlone) {
    // A directory passes the existence check and then fails to be read, even for a user whom
    // permission bits would not stop.
    std::filesystem::create_directory(bashrc);  // exists, but reading it fails
    write_bytes(zshrc, "");
    const PathResult result = add_to_path_linux_mac("/opt/ks");
    EXPECT_FALSE(result.ok);
    // Only the start and the end of the message are compared, since the system's error text
    // between them can differ.
    EXPECT_EQ(result.message.rfind("添加失败：无法读取" + bashrc.string() + "：", 0), 0u) << result.message;
    EXPECT_TRUE(result.message.ends_with("（可手动添加）")) << result.message;
    EXPECT_TRUE(std::filesystem::is_empty(bashrc));
    EXPECT_EQ(read_bytes(zshrc), "");
}

}  // namespace
