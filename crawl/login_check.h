#pragma once

#include <string>
#include <vector>

#include "crawl/crawl.h"

// 检查登录 and --check: for each creator, one request for the first page of the feed with the
// saved configuration and cookie source, and one line: "[OK] 登录有效：{id} 第 1 页有 N 个视频",
// "[ERR] 接口返回异常（result={n}），Cookie 可能已过期或未登录：{id}" or the page's failure line.
// Nothing is downloaded, no save folder made, no archive touched.
struct LoginCheckRun {
    std::vector<std::string> outcomes;  // per creator checked, the text of its outcome, in order
    // 0 when every creator's page came with result 1; 3 when one did not; 4 when the
    // configuration or the cookie source cannot be used (the checks then end); 130 when stopped.
    int status = 0;
};

// `each` gives the cookie source, the log view and the stop token; each user text may be an
// id or a link (followed as a crawl follows it).
[[nodiscard]] LoginCheckRun run_login_checks(const std::vector<std::string>& users, const CrawlOptions& each);
