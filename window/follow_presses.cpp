#include "window/follow_presses.h"

#include "crawl/user_link.h"
#include "follow/creators_run.h"
#include "links/link_resolve.h"
#include "runlog/runlog.h"
#include "window/follow_texts.h"

FollowedCells followed_cells(const FollowedRow& row) {
    return {row.creator.name, row.creator.id, row.last_sync.empty() ? std::string(NEVER_SYNCED_TEXT) : row.last_sync};
}

bool press_follow(const std::filesystem::path& follow_file, const std::string& user_id_text,
                  const std::string& name_text, LogView* text_widget) {
    // A link is followed to the id it names; the list keeps the id.
    const UserIdOutcome who = user_id_of(user_id_text, [&] { return link_request_from_config({}, text_widget); });
    if (!who.id) {
        if (!who.error.empty()) log_info(who.error, text_widget);
        return false;
    }
    if (!who.resolved_line.empty()) log_info(who.resolved_line, text_widget);
    const FollowEdit edit = follow_creator(follow_file, {*who.id, name_text});
    log_info(edit.message, text_widget);
    return edit.changed;
}

void press_unfollow(const std::filesystem::path& follow_file, const std::string& selected_id, LogView* text_widget) {
    log_info(unfollow_creator(follow_file, selected_id).message, text_widget);
}

SyncAllPress read_sync_all_press(const std::filesystem::path& follow_file, bool sync, int jobs, LogView* text_widget) {
    SyncAllPress press;
    press.options.text_widget = text_widget;
    press.options.sync = sync;
    press.options.jobs = jobs;
    press.job = [follow_file](const CrawlOptions& each) { (void)run_follow_list(follow_file, each); };
    return press;
}
