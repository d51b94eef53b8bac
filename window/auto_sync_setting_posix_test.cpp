// A click on 开机自动启动 against a real XDG autostart folder: the entry written and removed,
// and one warning line where it cannot be written, the box then showing what is there.

#include "window/auto_sync_setting.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/message_view.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"

namespace {

TEST(ChangeAutostart, WritesRemovesAndWarnsWhenItCannot) {
    TempDir dir;
    ScopedEnv xdg("XDG_CONFIG_HOME", path_to_utf8(dir.path() / "xdg"));
    const std::filesystem::path program = dir.path() / "程序" / "kuaishou-dl";
    MessageView view;
    EXPECT_EQ(change_autostart(program, true, &view), AutostartState::Current);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "xdg" / "autostart" / "kuaishou-dl.desktop"));
    EXPECT_EQ(change_autostart(program, false, &view), AutostartState::Absent);
    EXPECT_TRUE(view.messages.empty());

    // A file where the autostart folder should be: nothing can be written into it.
    std::filesystem::remove_all(dir.path() / "xdg" / "autostart");
    dir.write("xdg/autostart", "");
    EXPECT_EQ(change_autostart(program, true, &view), AutostartState::Absent);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].rfind("[WARN] 开机自动启动未能更改：", 0), 0u) << view.messages[0];
}

}  // namespace
