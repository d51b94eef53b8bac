/*
 * Checks the confirmation answer by a table, then runs auto_add_to_path without a prompt against a
 * temporary home and program directory. The fixture redirects the program directory and HOME, and
 * each test sets PATH itself, since PATH decides whether anything is written. The results are read
 * back from .bashrc, so these tests follow the start-up file variant, not the registry one.
 */
#include "pathreg/auto_add.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/program_dir.h"
#include "pathreg/pathreg.h"
#include "tests/support/test_home.h"

namespace {

TEST(PathAnswer, OnlyYInEitherCaseWithWhiteSpaceAroundAccepts) {
    struct Case {
        std::string line;
        bool accepted;
    };
    // The whole trimmed line must equal "y": "yes" and "y y" fail although they begin with it.
    const std::vector<Case> cases = {
        {"y", true},
        {"Y", true},
        {"  y  ", true},
        {"\ty\r", true},                    // a console line that ends in "\r\n"
        {"\u3000Y\u00a0", true},            // ideographic and no-break spaces are white space
        {"\u2028y\u205f\x1c", true},
        {"", false},
        {"   ", false},
        {"yes", false},
        {"n", false},
        {"y y", false},
        {"\u200by", false},                 // a zero-width space is not white space
        {"y\ufeff", false},
        {"\uff59", false},                  // full-width y
        {"\xff" "y", false},
    };
    for (const auto& c : cases) EXPECT_EQ(accepts_answer(c.line), c.accepted) << '"' << c.line << '"';
}

// Without prompting, registration neither asks nor looks at the terminal: it goes straight to
// the start-up file.
class AutoAddWithoutPrompt : public ::testing::Test {
protected:
    void SetUp() override {
        // The program directory is state shared by the process, so it is saved before being
        // replaced; without TearDown later tests would keep this one.
        saved_program_dir = program_dir();
        set_program_dir(program.path());
        // The file must exist, even empty, because registration creates no start-up file and fails
        // when it finds none.
        write_bytes(home.path() / ".bashrc", "");
    }
    void TearDown() override { set_program_dir(saved_program_dir); }

    TempDir program;
    TempDir home;
    // Must stay below home: members are initialised in order of declaration, and this one reads
    // home's path.
    ScopedEnv home_env{"HOME", home.path().string()};
    std::filesystem::path saved_program_dir;
};

TEST_F(AutoAddWithoutPrompt, RegistersWithoutAsking) {
    ScopedEnv path_env{"PATH", "/usr/bin:/bin"};
    const PathResult result = auto_add_to_path(false);
    EXPECT_TRUE(result.ok) << result.message;
    // The text starts with an empty line because the addition opens with a line end of its own and
    // the file was empty.
    EXPECT_EQ(read_bytes(home.path() / ".bashrc"),
              "\n# 快手下载工具自动添加PATH\nexport PATH=\"$PATH\":'" + program.path().string() + "'\n");
}

TEST_F(AutoAddWithoutPrompt, ADirectoryAlreadyOnPathIsNotRegisteredAgain) {
    // The closing slash shows that the entry is compared as a directory, not as exact text.
    ScopedEnv path_env{"PATH", "/usr/bin:" + program.path().string() + "/"};
    const PathResult result = auto_add_to_path(false);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, "程序目录已在系统PATH中：" + program.path().string());
    EXPECT_EQ(read_bytes(home.path() / ".bashrc"), "");
}

}  // namespace
