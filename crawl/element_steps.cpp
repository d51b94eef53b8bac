#include "crawl/element_steps.h"

#include <exception>

#include "crawl/session.h"
#include "runlog/runlog.h"
#include "sync/sync_run.h"

Planned plan_element(const Json& item, long long page_num, std::size_t position) {
    try {
        return plan_feed_item(item, page_num, position);
    } catch (const ItemFailure& f) {
        return f.text;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

ItemOutcome handle_element(const CrawlSession& session, http::Client& client, const Planned& planned) {
    if (const auto* failure = std::get_if<std::string>(&planned)) {
        log_info("[WARN] 解析视频失败：" + *failure, session.view());
        if (session.sync) session.sync->element_failed();
        return ItemOutcome::Failed;
    }
    const ItemPlan& plan = std::get<ItemPlan>(planned);
    try {
        return session.sync ? session.sync->handle_planned(session.transfers, client, plan, session.save_path)
                            : handle_planned_item(session.transfers, client, plan, session.save_path).outcome;
    } catch (const ItemFailure& f) {
        log_info("[WARN] 解析视频失败：" + f.text, session.view());
    } catch (const std::exception& e) {
        log_info(std::string("[WARN] 解析视频失败：") + e.what(), session.view());
    }
    return ItemOutcome::Failed;
}
