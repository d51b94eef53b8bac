// The start button's rule as both windows apply it: which crawl a press starts, if any, with
// which options, and what it reports first.

#include "window/start_press.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runlog/runlog.h"
#include "tests/support/message_view.h"
#include "tests/support/temp_dir.h"

namespace {

class StartPress : public testing::Test {
protected:
    TempDir dir;
    void SetUp() override {
        init_log_file(dir.path());
        start_log_file();
    }
};

const std::string EMPTY_ID = "[ERR] 用户ID不能为空！";
const std::string BAD_LIMIT = "[WARN] 最大页数输入无效，默认下载全部页数";

struct Case {
    const char* name;
    std::string user_id;
    std::string max_pages;
    std::vector<std::string> messages;
    std::optional<std::string> crawled_id;  // none: the press starts nothing
    long long limit = 0;
};

TEST_F(StartPress, EntriesBecomeOneCrawlOrTheirLine) {
    const std::vector<Case> cases = {
        {"empty id", "", "3", {EMPTY_ID}, std::nullopt},
        {"id of white space", " \t\u3000\u00a0\u2028", "", {EMPTY_ID}, std::nullopt},
        {"empty id before the limit is looked at", "", "abc", {EMPTY_ID}, std::nullopt},
        {"id trimmed, inner space kept", "\u3000 ab c\t", "", {}, "ab c"},
        {"zero-width space is part of the id", "\u200bx", "", {}, "\u200bx"},
        {"Chinese id", "用户甲", "", {}, "用户甲"},
        {"id that names a folder above", " ..\\..\\x ", "", {"[ERR] 用户ID无效（不能含 / 或 \\）：..\\..\\x"}, std::nullopt},
        {"id of two dots", "..", "", {"[ERR] 用户ID无效（不能是 . 或 ..）：.."}, std::nullopt},
        {"id with an escape", "u\x1b[2J", "", {"[ERR] 用户ID无效（不能含控制字符）：u\\x1b[2J"}, std::nullopt},
        {"empty limit", "u1", "", {}, "u1", 0},
        {"limit of white space, no warning", "u1", " \u3000 ", {}, "u1", 0},
        {"letters: warning, no limit", "u1", "abc", {BAD_LIMIT}, "u1", 0},
        {"number with letters", "u1", "3a", {BAD_LIMIT}, "u1", 0},
        {"fraction", "u1", "1.5", {BAD_LIMIT}, "u1", 0},
        {"full-width digits are not ASCII digits", "u1", "３", {BAD_LIMIT}, "u1", 0},
        {"spaces around a number", "u1", " 3 ", {}, "u1", 3},
        {"zero", "u1", "0", {}, "u1", 0},
        {"negative", "u1", "-2", {}, "u1", -2},
        {"plus sign", "u1", "+7", {}, "u1", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageView view;
        const auto options = read_start_press({c.user_id, c.max_pages, false, 1}, &view);
        EXPECT_EQ(view.messages, c.messages);
        ASSERT_EQ(options.has_value(), c.crawled_id.has_value());
        if (!options) continue;
        EXPECT_EQ(options->user_id, *c.crawled_id);
        EXPECT_EQ(options->max_pages, c.limit);
        EXPECT_EQ(options->text_widget, &view);
    }
}

// The choices are explicit in every crawl's options, so that config.yaml never decides for a
// crawl started from a window; the stop token and the observer are the registry's to add.
TEST_F(StartPress, ChoicesGoIntoTheOptionsAsTheyStand) {
    for (const auto& [sync, jobs] : std::vector<std::pair<bool, int>>{{false, 1}, {true, 1}, {false, 8}, {true, 3}}) {
        MessageView view;
        const auto options = read_start_press({"u1", "2", sync, jobs}, &view);
        ASSERT_TRUE(options);
        ASSERT_TRUE(options->sync.has_value());
        EXPECT_EQ(*options->sync, sync);
        ASSERT_TRUE(options->jobs.has_value());
        EXPECT_EQ(*options->jobs, jobs);
        EXPECT_FALSE(options->stop.stop_possible());
        EXPECT_EQ(options->observer, nullptr);
        EXPECT_TRUE(view.messages.empty());
    }
}

}  // namespace
