#include "crawl/page_workers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <string>
#include <thread>
#include <variant>

#include "crawl/element_steps.h"
#include "crawl/session.h"

namespace {

// The elements in runs that one worker takes whole, in page order: elements that use the same
// file, or that are the same video (listed twice, under two captions), go to one run, so that
// the later one finds what the earlier one left, in the file or in the archive, as a single
// worker would. Plans are made here, in page order, so names are given as one worker gives them.
std::vector<std::vector<Planned>> runs_of(const CrawlSession& session, FileNames& names, const Json& feeds,
                                          long long page_num) {
    std::vector<Planned> planned;
    std::vector<std::size_t> joined;  // each element's link towards the first of its run
    std::map<std::string, std::size_t> first_with;  // a file or a video -> the first element with it
    const auto root = [&](std::size_t k) {
        while (joined[k] != k) k = joined[k] = joined[joined[k]];
        return k;
    };
    for (std::size_t position = 0; position < feeds.size(); ++position) {
        planned.push_back(plan_element(session, names, feeds[position], page_num, position));
        joined.push_back(position);
        const auto* plan = std::get_if<ItemPlan>(&planned.back());
        if (!plan || plan->action != ItemPlan::Action::Fetch) continue;
        std::vector<std::string> keys{"file:" + file_key(*plan)};
        if (const auto id = video_id_of(*plan->element)) keys.push_back("id:" + *id);
        for (const std::string& key : keys) {
            const auto [found, added] = first_with.try_emplace(key, position);
            if (added) continue;
            // Of two runs that meet, the one that began first keeps them both.
            const std::size_t a = root(found->second), b = root(position);
            joined[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<std::vector<Planned>> runs;
    std::map<std::size_t, std::size_t> run_of_root;
    for (std::size_t position = 0; position < planned.size(); ++position) {
        const auto [found, added] = run_of_root.try_emplace(root(position), runs.size());
        if (added) runs.emplace_back();
        runs[found->second].push_back(std::move(planned[position]));
    }
    return runs;
}

}  // namespace

PageWork handle_page_at_once(const CrawlSession& session, std::vector<std::unique_ptr<http::Client>>& clients,
                             FileNames& names, const Json& feeds, long long page_num) {
    const auto runs = runs_of(session, names, feeds, page_num);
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
