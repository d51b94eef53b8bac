#include "crawl/element_steps.h"

#include <exception>

#include "crawl/session.h"
#include "runlog/runlog.h"
#include "sync/sync_run.h"
#include "util/text.h"

Planned plan_element(const CrawlSession& session, FileNames& names, const Json& item, long long page_num,
                     std::size_t position) {
    try {
        ItemPlan plan = plan_feed_item(item, page_num, position, session.naming);
        if (plan.action != ItemPlan::Action::Fetch) return plan;
        session.warn_malformed(plan.facts);
        FileNames::TakenElsewhere in_archive;
        if (session.sync)
            in_archive = [&](const ItemPlan& p) { return session.sync->name_taken(p, video_id_of(item)); };
        if (auto refused = names.claim(plan, file_owner(plan, page_num, position), in_archive)) return *refused;
        return plan;
    } catch (const ItemFailure& f) {
        return f.text;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

ItemOutcome handle_element(const CrawlSession& session, http::Client& client, const Planned& planned) {
    if (const auto* failure = std::get_if<std::string>(&planned)) {
        log_info("[WARN] 解析视频失败：" + shown_escaped(*failure), session.view());
        if (session.sync) session.sync->element_failed();
        return ItemOutcome::Failed;
    }
    const ItemPlan& plan = std::get<ItemPlan>(planned);
    if (plan.renamed) log_info("[INFO] 文件名与另一个视频重复，改存为：" + plan.file_name, session.view());
    try {
        const ItemResult result = session.sync
                                      ? session.sync->handle_planned(session.transfers, client, plan, session.save_path)
                                      : handle_planned_item(session.transfers, client, plan, session.save_path);
        // Only a whole file gets its publish time and its sidecars: a partial one must never
        // look finished.
        if (result.whole_size && *result.whole_size > 0 && result.outcome != ItemOutcome::Stopped &&
            !session.stop_requested() &&
            !finish_whole_video(session.transfers, client, plan, session.save_path, result.file_name, session.library,
                                session.library_state)) {
            ++session.sidecars_missing;
            if (session.sync) session.sync->sidecar_missing();
        }
        return result.outcome;
    } catch (const ItemFailure& f) {
        log_info("[WARN] 解析视频失败：" + shown_escaped(f.text), session.view());
    } catch (const std::exception& e) {
        log_info("[WARN] 解析视频失败：" + shown_escaped(e.what()), session.view());
    }
    return ItemOutcome::Failed;
}
