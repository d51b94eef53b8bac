#include "window/auto_sync_notice.h"

namespace {

// The reason in a few words, from the crawl's own outcome (never the service's text, which
// may echo what was sent).
std::optional<std::string> failure_reason(const CrawlResult& result) {
    switch (result.end) {
        case CrawlEnd::PageFailed: return "第 " + std::to_string(result.page_num) + " 页请求失败";
        case CrawlEnd::ServiceError: return std::string("接口返回异常");
        default: return std::nullopt;
    }
}

// The name the list gives, else the id; control characters become spaces, so that the
// notice stays one line whatever the file holds.
std::string shown_name(const Creator& creator) {
    std::string name = creator.name.empty() ? creator.id : creator.name;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return name;
}

}  // namespace

std::optional<std::string> auto_sync_notice(const CreatorsRunResult& run) {
    long long saved = 0;
    int creators_with_new = 0;
    for (const CreatorOutcome& outcome : run.outcomes) {
        if (!outcome.ran) continue;
        if (const auto reason = failure_reason(outcome.result))
            return "同步失败：" + shown_name(outcome.creator) + "，" + *reason + "。Cookie 可能已过期，请在 设置 中更新";
        saved += outcome.result.saved;
        if (outcome.result.saved > 0) ++creators_with_new;
    }
    if (saved == 0) return std::nullopt;
    return "同步完成：新视频 " + std::to_string(saved) + " 个（来自 " + std::to_string(creators_with_new) + " 位作者）";
}
