#include "window/auto_sync_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CreatorOutcome ran(const char* id, const char* name, CrawlEnd end, long long saved, long long page = 1) {
    CreatorOutcome outcome{{id, name}, true, {}};
    outcome.result.end = end;
    outcome.result.saved = saved;
    outcome.result.page_num = page;
    return outcome;
}

CreatorOutcome not_run(const char* id) { return {{id, ""}, false, {}}; }

struct NoticeCase {
    const char* what;
    std::vector<CreatorOutcome> outcomes;
    std::optional<std::string> notice;
};

TEST(AutoSyncNotice, OneNoticeWhenSomethingChangedOrFailed) {
    const std::string cookie_hint = "。Cookie 可能已过期，请在 设置 中更新";
    const NoticeCase cases[] = {
        {"an empty run", {}, std::nullopt},
        {"nothing new anywhere",
         {ran("a", "甲", CrawlEnd::SyncStop, 0), ran("b", "", CrawlEnd::EndOfFeed, 0)},
         std::nullopt},
        {"new videos from one of two creators",
         {ran("a", "甲", CrawlEnd::SyncStop, 3), ran("b", "", CrawlEnd::SyncStop, 0)},
         "同步完成：新视频 3 个（来自 1 位作者）"},
        {"new videos from two of three creators",
         {ran("a", "甲", CrawlEnd::SyncStop, 2), ran("b", "", CrawlEnd::EndOfFeed, 0),
          ran("c", "丙", CrawlEnd::PageLimit, 5)},
         "同步完成：新视频 7 个（来自 2 位作者）"},
        {"a failed page names the creator and the page",
         {ran("a", "甲", CrawlEnd::SyncStop, 0), ran("b", "乙", CrawlEnd::PageFailed, 0, 3)},
         "同步失败：乙，第 3 页请求失败" + cookie_hint},
        {"an error answer, no name: the id",
         {ran("3xabc", "", CrawlEnd::ServiceError, 0)},
         "同步失败：3xabc，接口返回异常" + cookie_hint},
        {"a failure comes before new videos, and only the first failure is told",
         {ran("a", "甲", CrawlEnd::SyncStop, 4), ran("b", "乙", CrawlEnd::ServiceError, 0),
          ran("c", "丙", CrawlEnd::PageFailed, 1, 2)},
         "同步失败：乙，接口返回异常" + cookie_hint},
        {"a run stopped by hand before the second creator",
         {ran("a", "甲", CrawlEnd::Stopped, 0), not_run("b")},
         std::nullopt},
        {"a stopped run still tells of what it saved",
         {ran("a", "甲", CrawlEnd::Stopped, 2), not_run("b")},
         "同步完成：新视频 2 个（来自 1 位作者）"},
        {"a name with a line end stays one line",
         {ran("a", "甲\n乙\t", CrawlEnd::PageFailed, 0, 1)},
         "同步失败：甲 乙 ，第 1 页请求失败" + cookie_hint},
    };
    for (const NoticeCase& c : cases) {
        CreatorsRunResult run;
        run.outcomes = c.outcomes;
        EXPECT_EQ(auto_sync_notice(run), c.notice) << c.what;
    }
}

}  // namespace
