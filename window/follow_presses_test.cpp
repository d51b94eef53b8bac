// What the followed-creators list's buttons do in both windows: each press's line in the
// view, and the run of 同步全部 taking the list as it stands when the run begins.

#include "window/follow_presses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runlog/runlog.h"
#include "tests/support/message_view.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"

namespace {

class FollowPresses : public testing::Test {
protected:
    TempDir dir;
    std::filesystem::path file() const { return dir.path() / "follow.txt"; }
    void SetUp() override {
        init_log_file(dir.path());
        start_log_file();
    }
};

TEST_F(FollowPresses, EachPressLogsItsOutcomeInTheView) {
    dir.write("follow.txt", "# 我的关注\n");
    struct Step {
        const char* name;
        bool follow;  // else 取消关注 of `id`
        std::string id;
        std::string name_text;
        bool changed;
        std::string message;
    };
    const std::vector<Step> steps = {
        {"id and name, trimmed", true, " fa ", " 甲 ", true, "[OK] 已关注：甲（fa）"},
        {"without a name", true, "fb", "", true, "[OK] 已关注：fb"},
        {"the same id again", true, "fa", "乙", false, "[INFO] 已在关注列表中：fa"},
        {"empty id", true, " ", "丙", false, "[ERR] 用户ID不能为空！"},
        {"remove", false, "fa", "", true, "[OK] 已取消关注：fa"},
        {"a row the file no longer lists", false, "fa", "", false, "[INFO] 不在关注列表中：fa"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        MessageView view;
        const std::string before = dir.read(file());
        if (step.follow) {
            EXPECT_EQ(press_follow(file(), step.id, step.name_text, &view), step.changed);
        } else {
            press_unfollow(file(), step.id, &view);
        }
        EXPECT_EQ(view.messages, std::vector<std::string>{step.message});
        EXPECT_EQ(dir.read(file()) != before, step.changed);
    }
    EXPECT_EQ(dir.read(file()), "# 我的关注\nfb\n");
}

TEST_F(FollowPresses, ARowShowsADashWhenNeverSynced) {
    const FollowedCells never = followed_cells({{"fa", "甲"}, ""});
    EXPECT_EQ(never.name, "甲");
    EXPECT_EQ(never.id, "fa");
    EXPECT_EQ(never.last_sync, "—");
    EXPECT_EQ(followed_cells({{"fb", ""}, "2024-03-05 09:15:00"}).last_sync, "2024-03-05 09:15:00");
}

// The choices go in explicitly, as at a press of 开始下载; the list is read by the run, so an
// edit between the press and the start counts.
TEST_F(FollowPresses, SyncAllRunsTheListAsItStandsWhenTheRunBegins) {
    for (const auto& [sync, jobs] : std::vector<std::pair<bool, int>>{{false, 1}, {true, 4}}) {
        MessageView view;
        const SyncAllPress press = read_sync_all_press(file(), sync, jobs, &view);
        EXPECT_EQ(press.options.text_widget, &view);
        EXPECT_EQ(press.options.sync, std::optional<bool>(sync));
        EXPECT_EQ(press.options.jobs, std::optional<int>(jobs));
        EXPECT_EQ(press.options.max_pages, 0);
        EXPECT_TRUE(press.options.user_id.empty());
        EXPECT_TRUE(view.messages.empty());
        ASSERT_TRUE(press.job);

        dir.write("follow.txt", "# 还没有关注谁\n");
        press.job(press.options);
        EXPECT_EQ(view.messages, std::vector<std::string>{"[WARN] 关注列表中没有用户：" + path_to_utf8(file())});
        std::filesystem::remove(file());
    }
}

}  // namespace
