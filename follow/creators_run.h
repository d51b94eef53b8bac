#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "crawl/crawl.h"
#include "follow/follow_list.h"

// What became of one creator of a run.
struct CreatorOutcome {
    Creator creator;
    bool ran = false;  // false: the run ended before this creator's turn
    CrawlResult result;
};

struct CreatorsRunResult {
    std::vector<CreatorOutcome> outcomes;  // every creator, in the order of the run
    int status = 0;                        // the most serious exit status of the crawls that ran
};

// Crawls several creators one after another, each exactly as one crawl (its own
// configuration load, save folder, lines and sync archive), preceded by the line
// "[INFO] ===== 用户 k/n：name（id）=====". `each` holds what applies to every crawl (page
// limit, jobs, retries, sync, log view, stop token, observer); the user id is each creator's.
//
// Between two creators the configured `interval` pause, as between two pages, and the
// connections are kept: the next creator's first request reuses the last one's. A creator
// whose crawl fails does not stop the others; a configuration that cannot be loaded ends the
// run (it would fail every creator alike), and so does a stop request. At the end one summary
// line per creator and one total line, through log_info.
CreatorsRunResult run_creators(const std::vector<Creator>& creators, const CrawlOptions& each);

// Reads the list at `follow_file` afresh and runs every creator on it, in file order, as
// run_creators does; a repeated id gets its "[WARN]" line first. Returns the run's exit status:
// 4 after one "[ERR]" line that names the path when the list cannot be read; 0 after one
// "[WARN]" line when it lists nobody.
int run_follow_list(const std::filesystem::path& follow_file, const CrawlOptions& each);

// The same, with what became of each creator (none when the list cannot be read or is empty)
// for a caller that tells the user about the run afterwards.
CreatorsRunResult run_follow_list_outcomes(const std::filesystem::path& follow_file, const CrawlOptions& each);
