#include "crawl/page_workers.h"

#include <atomic>
#include <exception>
#include <map>
#include <string>
#include <thread>
#include <variant>

#include "crawl/element_steps.h"
#include "crawl/session.h"

namespace {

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
    std::atomic<long long> failed{0};
    std::atomic<long long> busy{0};
    std::atomic<bool> stopped{false};

    // Returns false when the page's work is to end.
    auto handle = [&](http::Client& client, const Planned& planned) {
        if (session.stop_requested()) return false;
        switch (handle_element(session, client, planned)) {
            case ItemOutcome::Counted: ++counted; break;
            case ItemOutcome::NotCounted: break;
            case ItemOutcome::Failed: ++failed; break;
            case ItemOutcome::Busy: ++busy; break;
            case ItemOutcome::Stopped: return false;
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
    return {counted, failed, busy, stopped || session.stop_requested()};
}
