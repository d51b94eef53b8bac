#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "crawl/session.h"
#include "window/crawl_registry.h"

class LogView;

// One automatic run of the followed list, as both windows start it when their timer finds it
// due: what 同步全部 does, always in sync mode, with the window's current 同时下载, its lines in
// the log view and the run's log file, after the line "[INFO] 自动同步开始（每 N 小时）".
// When the run has ended, `ended` gets its notice (see window/auto_sync_notice.h), nothing
// when there is none; it is called on the worker, so the window hands it to its own thread.
struct AutoSyncStart {
    CrawlOptions options;  // the stop token and the observer are the crawl registry's to add
    CrawlRegistry::Job job;
};
using AutoSyncEnded = std::function<void(std::optional<std::string> notice)>;
AutoSyncStart read_auto_sync_start(const std::filesystem::path& follow_file, int hours, int jobs,
                                   LogView* text_widget, AutoSyncEnded ended);
