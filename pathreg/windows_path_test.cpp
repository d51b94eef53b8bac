// The registry variant of PATH registration, driven through the in-memory stand-in of
// HKEY_CURRENT_USER\Environment.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pathreg/pathreg.h"
#include "pathreg/registry_standin.h"

namespace {

using registry_standin::store;
using registry_standin::ValueType;

// The name has Chinese characters and a space, so both must come through the stored text and the
// message unchanged.
const std::string DIR = "D:\\快手 工具";

class WindowsPath : public ::testing::Test {
protected:
    // The store is reached through a free function and so is shared by the tests; clearing it on
    // both sides keeps one test's values and counters out of the next.
    void SetUp() override { registry_standin::reset(); }
    void TearDown() override { registry_standin::reset(); }
};

TEST_F(WindowsPath, AppendsTheDirectoryToTheStoredTextAsExpandableString) {
    struct Case {
        const char* what;
        std::string stored;
        ValueType type_before;
        std::string expected;
    };
    // Each expected text is the stored one plus ";" plus DIR, with no special cases. An empty
    // value is still a present one, so "" gives ";" + DIR; "C:\\a;" gives a doubled separator.
    const std::vector<Case> cases = {
        {"references stay unexpanded", "C:\\a;%USERPROFILE%\\b", ValueType::ExpandSz,
         "C:\\a;%USERPROFILE%\\b;" + DIR},
        {"plain string becomes expandable", "C:\\a;%USERPROFILE%\\b", ValueType::Sz, "C:\\a;%USERPROFILE%\\b;" + DIR},
        {"empty value", "", ValueType::Sz, ";" + DIR},
        {"stored text is not examined", "C:\\x;" + DIR, ValueType::ExpandSz, "C:\\x;" + DIR + ";" + DIR},
        {"trailing separator kept", "C:\\a;", ValueType::ExpandSz, "C:\\a;;" + DIR},
    };
    for (const auto& c : cases) {
        // SetUp runs once per test, not per case, so the counters must go back to zero here for
        // the counts of 1 below to hold.
        registry_standin::reset();
        store().path_text = c.stored;
        store().path_type = c.type_before;

        const PathResult result = add_to_path_windows(DIR);

        EXPECT_TRUE(result.ok) << c.what;
        EXPECT_EQ(result.message, "已成功添加到用户级PATH：" + DIR + "\n提示：重启命令行/终端后生效") << c.what;
        EXPECT_EQ(store().path_text, c.expected) << c.what;
        // Holds for both starting types: a value stored as Sz is expected to come back as
        // ExpandSz.
        EXPECT_EQ(store().path_type, ValueType::ExpandSz) << c.what;
        EXPECT_EQ(store().writes, 1) << c.what;
        EXPECT_EQ(store().announcements, 1) << c.what;
        EXPECT_EQ(store().opens, 1) << c.what;
        // The key lives in an inner block of add_to_path_windows, so it is gone before the change
        // is announced.
        EXPECT_EQ(store().open_handles, 0) << c.what << ": key left open";
    }
}

TEST_F(WindowsPath, FailuresChangeNothingAndCloseTheKey) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string error_text;
        // 0 when the open itself is refused, 1 when the failure comes later, at the read or the
        // write.
        int opens;
    };
    const std::vector<Case> cases = {
        {"key cannot be opened",
         [] {
             store().path_text = "C:\\a";
             store().open_failure = "拒绝访问。";
         },
         "拒绝访问。", 0},
        {"PATH value missing", [] { store().path_text.reset(); }, "注册表中不存在PATH值", 1},
        {"PATH value not text",
         [] {
             store().path_text = "C:\\a";
             store().path_type = ValueType::Binary;
         },
         "PATH值不是文本类型", 1},
        {"write refused",
         [] {
             store().path_text = "C:\\a";
             store().path_type = ValueType::Sz;
             store().write_failure = "无法写入PATH值：拒绝访问。";
         },
         "无法写入PATH值：拒绝访问。", 1},
    };
    for (const auto& c : cases) {
        registry_standin::reset();
        c.prepare();
        // Taken after prepare, so the missing value is compared as missing: a PATH created by the
        // call would differ from the empty snapshot.
        const auto text_before = store().path_text;
        const auto type_before = store().path_type;

        const PathResult result = add_to_path_windows(DIR);

        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_EQ(result.message, "Windows添加PATH失败：" + c.error_text + "（可手动添加）") << c.what;
        EXPECT_EQ(store().path_text, text_before) << c.what << ": value changed or created";
        EXPECT_EQ(store().path_type, type_before) << c.what;
        // Also 0 for the refused write, so the counter stands for writes that took effect.
        EXPECT_EQ(store().writes, 0) << c.what;
        // Each failure returns before the announcement is reached.
        EXPECT_EQ(store().announcements, 0) << c.what;
        EXPECT_EQ(store().opens, c.opens) << c.what;
        EXPECT_EQ(store().open_handles, 0) << c.what << ": key left open";
    }
}

}  // namespace
