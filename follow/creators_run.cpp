/*
 * Crawls a list of creators one after another and logs a summary at the end.
 * run_follow_list_outcomes reads the list from a file and passes it to run_creators, which pauses
 * between creators, runs each crawl with its own copy of the options and keeps the most serious
 * status met. The crawls share one set of HTTP clients. A stop, or a failure of the configuration
 * or cookies, ends the run early, and the summary still lists the creators left out.
 */
#include "follow/creators_run.h"

#include <algorithm>
#include <memory>
#include <string>

#include "config/config.h"
#include "crawl/exit_status.h"
#include "feed/config_values.h"
#include "follow/follow_file.h"
#include "http/http.h"
#include "runlog/runlog.h"
#include "util/files.h"
#include "util/stoppable_wait.h"

namespace {

// `number` counts from 1. A creator without a name is announced by id alone.
std::string banner(const Creator& creator, std::size_t number, std::size_t count) {
    const std::string head = "[INFO] ===== 用户 " + std::to_string(number) + "/" + std::to_string(count) + "：";
    if (creator.name.empty()) return head + creator.id + " =====";
    return head + creator_label(creator) + "=====";
}

// Only a failed page needs more than the end reason: its text includes the page number. Without a
// default case, compilers that check switches can point out a CrawlEnd value that has no text yet.
std::string end_text(const CrawlResult& result) {
    switch (result.end) {
        case CrawlEnd::EndOfFeed: return "已无更多视频";
        case CrawlEnd::CursorRepeated: return "下一页游标重复";
        case CrawlEnd::EmptyPageWithCursor: return "空页仍有下一页游标";
        case CrawlEnd::PageLimit: return "已达到最大页数";
        case CrawlEnd::SyncStop: return "同步结束";
        case CrawlEnd::PageFailed: return "第 " + std::to_string(result.page_num) + " 页请求失败";
        case CrawlEnd::ServiceError: return "接口返回异常";
        case CrawlEnd::Stopped: return "已停止";
        case CrawlEnd::ConfigFailed: return "配置加载失败";
        case CrawlEnd::SaveDirFailed: return "保存目录创建失败";
        case CrawlEnd::CookiesFailed: return "Cookie 无法使用";
        case CrawlEnd::LinkFailed: return "链接中没有用户ID";
    }
    return {};
}

// Busy videos are counted in the total and then named as part of it: failed 2 and busy 1 give a
// total of 3, of which 1 is being downloaded by another task.
std::string failed_text(long long failed, long long busy) {
    std::string text = "失败或未完成 " + std::to_string(failed + busy) + " 个";
    if (busy > 0) text += "（其中 " + std::to_string(busy) + " 个正由另一任务下载）";
    return text;
}

// The pause between two creators: the configured `interval` of the configuration in force
// (the one the last crawl loaded). False when a stop request ended it.
bool pause_between_creators(const std::stop_token& stop) {
    const auto config = config_in_force();
    // With no configuration in force there is no interval to wait for, so the run goes straight
    // on.
    if (!config) return true;
    const auto interval = interval_of(*config);
    const double* seconds = std::get_if<double>(&interval);
    // An interval that cannot be used means no wait, but a stop request still ends the run here.
    if (!seconds) return !stop.stop_requested();
    return pause_for_interval(*seconds, stop);
}

// Logs one line per creator in list order, then the totals. Creators that never ran add nothing to
// the sums and are counted apart from those whose crawl ended with a status other than OK.
void log_summary(const CreatorsRunResult& run, LogView* view) {
    const std::size_t count = run.outcomes.size();
    log_info("\n[INFO] ===== 汇总：" + std::to_string(count) + " 个用户 =====", view);
    long long saved = 0, failed = 0, busy = 0;
    std::size_t unfinished = 0, not_run = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const CreatorOutcome& outcome = run.outcomes[k];
        const std::string head =
            "[INFO] 用户 " + std::to_string(k + 1) + "/" + std::to_string(count) + " " + creator_label(outcome.creator) + "：";
        if (!outcome.ran) {
            ++not_run;
            log_info(head + "未运行", view);
            continue;
        }
        const CrawlResult& r = outcome.result;
        saved += r.saved;
        failed += r.failed;
        busy += r.busy;
        if (exit_status_of(r) != exit_status::OK) ++unfinished;
        log_info(head + "新下载 " + std::to_string(r.saved) + " 个，" + failed_text(r.failed, r.busy) + "，" + end_text(r),
                 view);
    }
    std::string total = "[DONE] 全部用户处理完毕：新下载 " + std::to_string(saved) + " 个，" + failed_text(failed, busy) +
                        "，未完整结束的用户 " + std::to_string(unfinished) + " 个";
    if (not_run > 0) total += "，未运行的用户 " + std::to_string(not_run) + " 个";
    log_info(total, view);
}

}  // namespace

CreatorsRunResult run_creators(const std::vector<Creator>& creators, const CrawlOptions& each) {
    CreatorsRunResult run;
    // Every creator gets an outcome marked as not run before the first crawl, so leaving the loop
    // early needs no further bookkeeping: the rest are already right for the summary.
    for (const Creator& creator : creators) run.outcomes.push_back({creator, false, {}});
    // Kept from one creator to the next, so that the next crawl finds its connections open.
    std::vector<std::unique_ptr<http::Client>> clients;

    for (std::size_t k = 0; k < creators.size(); ++k) {
        // The pause comes before each creator but the first, so none follows the last one.
        if (k > 0 && !pause_between_creators(each.stop)) {
            run.status = more_serious_status(run.status, exit_status::STOPPED);
            break;
        }
        log_info(banner(creators[k], k + 1, creators.size()), each.text_widget);
        // A fresh copy for each creator keeps `each` unchanged. The clients are lent by pointer,
        // so the vector has to outlive every crawl.
        CrawlOptions options = each;
        options.user_id = creators[k].id;
        options.clients = &clients;
        // The reference stays valid because `outcomes` does not grow once the loop has begun.
        CreatorOutcome& outcome = run.outcomes[k];
        outcome.result = crawl_kuaishou_videos(options);
        outcome.ran = true;
        // Merged before the checks for leaving the loop, so the crawl that ends the run still
        // counts in the final status.
        run.status = more_serious_status(run.status, exit_status_of(outcome.result));
        // A configuration or cookie source that fails would fail every creator after it the same way.
        if (outcome.result.end == CrawlEnd::ConfigFailed || outcome.result.end == CrawlEnd::CookiesFailed ||
            outcome.result.end == CrawlEnd::Stopped)
            break;
    }
    log_summary(run, each.text_widget);
    return run;
}

int run_follow_list(const std::filesystem::path& follow_file, const CrawlOptions& each) {
    return run_follow_list_outcomes(follow_file, each).status;
}

CreatorsRunResult run_follow_list_outcomes(const std::filesystem::path& follow_file, const CrawlOptions& each) {
    auto read = read_follow_file(follow_file);
    // An unreadable list is logged and returned as a status, with no outcomes and no summary.
    if (const auto* error = std::get_if<FollowFileError>(&read)) {
        log_info(error->message, each.text_widget);
        return {{}, exit_status::COULD_NOT_START};
    }
    const FollowList& list = std::get<FollowList>(read);
    // Warnings do not stop the run; they are logged before the first crawl adds its own lines.
    for (const std::string& warning : list.warnings) log_info(warning, each.text_widget);
    // An empty list is no failure: it gets a warning and status OK, and run_creators is not
    // called, so no summary of 0 creators appears.
    if (list.creators.empty()) {
        log_info("[WARN] 关注列表中没有用户：" + path_to_utf8(follow_file), each.text_widget);
        return {{}, exit_status::OK};
    }
    return run_creators(list.creators, each);
}
