#include "crawl/page_workers.h"

#include <atomic>
#include <exception>
#include <map>
#include <string>
#include <thread>
#include <variant>

#include "crawl/feed_item.h"
#include "crawl/session.h"
#include "crawl/sync.h"
#include "runlog/runlog.h"

namespace {

// One element as planned before any worker starts: its plan, or why it cannot be had.
using Planned = std::variant<ItemPlan, std::string>;

Planned plan_element(const Json& item, long long page_num, std::size_t position) {
    try {
        return plan_feed_item(item, page_num, position);
    } catch (const ItemFailure& f) {
        return f.text;
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

// The file an element will use, as far as planning can tell: an untitled video's name
// carries the time of planning, and the file it ends in is found by its id.
std::string file_key(const ItemPlan& plan) {
    if (plan.untitled && plan.file_name.starts_with(plan.video_title))
        return "untitled:" + plan.file_name.substr(plan.video_title.size());
    return plan.file_name;
}

// The elements in runs that one worker takes whole: one run per file, in page order.
std::vector<std::vector<Planned>> runs_of(const Json& feeds, long long page_num) {
    std::vector<std::vector<Planned>> runs;
    std::map<std::string, std::size_t> run_of_file;
    for (std::size_t position = 0; position < feeds.size(); ++position) {
        Planned planned = plan_element(feeds[position], page_num, position);
        const auto* plan = std::get_if<ItemPlan>(&planned);
        if (plan && plan->action == ItemPlan::Action::Fetch) {
            const auto [found, added] = run_of_file.try_emplace(file_key(*plan), runs.size());
            if (!added) {
                runs[found->second].push_back(std::move(planned));
                continue;
            }
        }
        runs.push_back({});
        runs.back().push_back(std::move(planned));
    }
    return runs;
}

}  // namespace

PageWork handle_page_at_once(const CrawlSession& session, std::vector<std::unique_ptr<http::Client>>& clients,
                             const Json& feeds, long long page_num) {
    const auto runs = runs_of(feeds, page_num);
    std::atomic<std::size_t> next_run{0};
    std::atomic<long long> counted{0};
    std::atomic<bool> stopped{false};

    // Returns false when the page's work is to end.
    auto handle = [&](http::Client& client, const Planned& planned) {
        if (session.stop_requested()) return false;
        if (const auto* failure = std::get_if<std::string>(&planned)) {
            log_info("[WARN] 解析视频失败：" + *failure, session.view());
            if (session.sync) session.sync->element_failed();
            return true;
        }
        try {
            const ItemPlan& plan = std::get<ItemPlan>(planned);
            switch (session.sync ? session.sync->handle_planned(session, client, plan)
                                 : handle_planned_item(session, client, plan)) {
                case ItemOutcome::Counted: ++counted; break;
                case ItemOutcome::NotCounted: break;
                case ItemOutcome::Stopped: return false;
            }
        } catch (const ItemFailure& f) {
            log_info("[WARN] 解析视频失败：" + f.text, session.view());
        } catch (const std::exception& e) {
            log_info(std::string("[WARN] 解析视频失败：") + e.what(), session.view());
        }
        return true;
    };
    auto work = [&](http::Client& client) {
        for (std::size_t run; !stopped && (run = next_run++) < runs.size();)
            for (const Planned& planned : runs[run])
                if (!handle(client, planned)) {
                    stopped = true;
                    return;
                }
    };

    {
        std::vector<std::jthread> workers;
        for (std::size_t k = 0; k < clients.size() && k < runs.size(); ++k) workers.emplace_back(work, std::ref(*clients[k]));
    }
    return {counted, stopped || session.stop_requested()};
}
