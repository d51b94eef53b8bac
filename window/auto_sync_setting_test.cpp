#include "window/auto_sync_setting.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "config/run_keys.h"
#include "tests/support/program_folder.h"

namespace {

// config.yaml is read from and written to the program's folder here.
class SaveAutoSyncHours : public InProgramFolder {};

// Only the one key changes; comments, order and line ends of the rest stay byte for byte.
TEST_F(SaveAutoSyncHours, ChangesOnlyThatKey) {
    const struct {
        const char* what;
        std::string before;
        int hours;
        std::string after;
    } cases[] = {
        {"added at the end", "# 我的设置\r\ntimeout: 5   # 秒\r\n", 6, "# 我的设置\r\ntimeout: 5   # 秒\r\nauto_sync_hours: 6\r\n"},
        {"changed in place", "auto_sync_hours: 6  # 自动\ntimeout: 5\n", 12, "auto_sync_hours: 12  # 自动\ntimeout: 5\n"},
        {"turned off", "timeout: 5\nauto_sync_hours: 6\n", 0, "timeout: 5\nauto_sync_hours: 0\n"},
    };
    for (const auto& c : cases) {
        dir.write("config.yaml", c.before);
        EXPECT_EQ(save_auto_sync_hours(c.hours), std::nullopt) << c.what;
        EXPECT_EQ(dir.read(dir.path() / "config.yaml"), c.after) << c.what;
        const auto read = read_config_as_written();
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(auto_sync_hours_of(*read), c.hours) << c.what;
    }
}

TEST_F(SaveAutoSyncHours, AFileItCannotEditIsLeftAloneWithAWarning) {
    const std::string flow = "{timeout: 5, auto_sync_hours: 6}\n";
    dir.write("config.yaml", flow);
    const auto warning = save_auto_sync_hours(3);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->rfind("[WARN] 无法自动修改配置项 auto_sync_hours：", 0), 0u) << *warning;
    EXPECT_EQ(dir.read(dir.path() / "config.yaml"), flow);
}

}  // namespace
