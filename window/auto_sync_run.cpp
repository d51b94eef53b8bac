#include "window/auto_sync_run.h"

#include "follow/creators_run.h"
#include "runlog/runlog.h"
#include "window/auto_sync_notice.h"
#include "window/auto_sync_schedule.h"

AutoSyncStart read_auto_sync_start(const std::filesystem::path& follow_file, int hours, int jobs,
                                   LogView* text_widget, AutoSyncEnded ended) {
    AutoSyncStart start;
    start.options.text_widget = text_widget;
    start.options.sync = true;
    start.options.jobs = jobs;
    start.job = [follow_file, hours, ended = std::move(ended)](const CrawlOptions& each) {
        // The window learns of the end also when something escapes the run: it would otherwise
        // wait for this run for ever and never start another.
        struct Report {
            const AutoSyncEnded& ended;
            std::optional<std::string> notice;
            ~Report() {
                if (ended) ended(std::move(notice));
            }
        } report{ended, std::nullopt};
        log_info(auto_sync_start_line(hours), each.text_widget);
        report.notice = auto_sync_notice(run_follow_list_outcomes(follow_file, each));
    };
    return start;
}
