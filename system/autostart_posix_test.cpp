// The autostart desktop entry in a temporary XDG_CONFIG_HOME: written only when asked, read
// back as current or stale, removed exactly, and valid to desktop-file-validate.

#include "system/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "system/autostart_entry.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"

namespace {

namespace fs = std::filesystem;

class Autostart : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv xdg{"XDG_CONFIG_HOME", path_to_utf8(dir.path() / "配置")};
    const fs::path folder = dir.path() / "配置" / "autostart";
    const fs::path file = folder / "kuaishou-dl.desktop";
    const fs::path program = dir.path() / "程序 目录" / "kuaishou-dl";
};

TEST_F(Autostart, NothingIsWrittenUntilAsked) {
    EXPECT_EQ(read_autostart(program), AutostartState::Absent);
    EXPECT_FALSE(fs::exists(dir.path() / "配置"));
    EXPECT_EQ(autostart_place(), path_to_utf8(file));
}

TEST_F(Autostart, EnableWritesAValidEntryAndDisableRemovesExactlyIt) {
    fs::create_directories(folder);
    dir.write("配置/autostart/other.desktop", "[Desktop Entry]\nType=Application\nName=o\nExec=o\n");

    const AutostartChange on = enable_autostart(program);
    ASSERT_TRUE(on.ok) << on.message;
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(dir.read(file), autostart_desktop_entry(program));
    EXPECT_EQ(read_autostart(program), AutostartState::Current);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);

    const AutostartChange off = disable_autostart();
    ASSERT_TRUE(off.ok) << off.message;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(folder / "other.desktop"));
    EXPECT_EQ(read_autostart(program), AutostartState::Absent);
    // Removing what is not there is no error.
    EXPECT_TRUE(disable_autostart().ok);
}

// desktop-file-validate prints nothing and exits 0 for an entry without errors or warnings;
// the program's folder holds every character the Exec rules single out.
TEST_F(Autostart, TheEntryPassesDesktopFileValidate) {
    if (std::system("command -v desktop-file-validate > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const fs::path odd = dir.path() / "a \"b\" `c` $d \\e %f 程序" / "kuaishou-dl";
    ASSERT_TRUE(enable_autostart(odd).ok);
    const fs::path report = dir.path() / "validate.txt";
    const std::string command = "desktop-file-validate '" + file.string() + "' > '" + report.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.read(report);
    EXPECT_EQ(dir.read(report), "");
    EXPECT_EQ(read_autostart(odd), AutostartState::Current);
}

TEST_F(Autostart, AMovedProgramIsStaleUntilWrittenAgain) {
    ASSERT_TRUE(enable_autostart(dir.path() / "old" / "kuaishou-dl").ok);
    EXPECT_EQ(read_autostart(program), AutostartState::Stale);
    ASSERT_TRUE(enable_autostart(program).ok);
    EXPECT_EQ(read_autostart(program), AutostartState::Current);

    // An entry that someone else wrote under the name is not ours as it stands.
    dir.write("配置/autostart/kuaishou-dl.desktop", "[Desktop Entry]\nType=Application\nName=x\nExec=kuaishou-dl\n");
    EXPECT_EQ(read_autostart(program), AutostartState::Stale);
}

TEST_F(Autostart, WithoutXdgConfigHomeTheFolderIsUnderHome) {
    ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv home("HOME", path_to_utf8(dir.path() / "家"));
    ASSERT_TRUE(enable_autostart(program).ok);
    EXPECT_TRUE(fs::exists(dir.path() / "家" / ".config" / "autostart" / "kuaishou-dl.desktop"));
    EXPECT_EQ(read_autostart(program), AutostartState::Current);
    ASSERT_TRUE(disable_autostart().ok);
    EXPECT_FALSE(fs::exists(dir.path() / "家" / ".config" / "autostart" / "kuaishou-dl.desktop"));
}

}  // namespace
