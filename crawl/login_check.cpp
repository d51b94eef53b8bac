#include "crawl/login_check.h"

#include "crawl/exit_status.h"

namespace {

// The outcome of a check that never reached its request, for a caller that shows one line.
std::string outcome_text(const CrawlResult& result) {
    if (!result.check_line.empty()) return result.check_line;
    switch (result.end) {
        case CrawlEnd::ConfigFailed: return "[ERR] 配置加载失败";
        case CrawlEnd::CookiesFailed: return "[ERR] Cookie 无法使用";
        case CrawlEnd::LinkFailed: return "[ERR] 链接中没有用户ID";
        case CrawlEnd::Stopped: return "[INFO] 已停止";
        default: return {};
    }
}

}  // namespace

LoginCheckRun run_login_checks(const std::vector<std::string>& users, const CrawlOptions& each) {
    LoginCheckRun run;
    for (const std::string& user : users) {
        CrawlOptions options = each;
        options.user_id = user;
        options.check_only = true;
        const CrawlResult result = crawl_kuaishou_videos(options);
        run.outcomes.push_back(outcome_text(result));
        run.status = more_serious_status(run.status, exit_status_of(result));
        // A configuration or cookie source that cannot be used fails every creator alike.
        if (result.end == CrawlEnd::ConfigFailed || result.end == CrawlEnd::CookiesFailed || result.end == CrawlEnd::Stopped)
            break;
    }
    return run;
}
