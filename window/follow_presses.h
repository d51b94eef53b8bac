#pragma once

#include <filesystem>
#include <string>

#include "crawl/session.h"
#include "follow/followed.h"
#include "window/crawl_registry.h"

class LogView;

// What the followed-creators list shows and what its buttons do, as both windows apply it on
// their thread. Reading and editing follow.txt is the core's (follow/followed.h); a window
// draws the rows and, after a press that changed the file, shows it afresh.

// The texts of one row's cells, in the order of the columns: name, id, last clean sync ("—"
// when never).
struct FollowedCells {
    std::string name;
    std::string id;
    std::string last_sync;
};
FollowedCells followed_cells(const FollowedRow& row);

// 关注: adds the user-id entry's text, with the name entry's text as its name, and logs the
// outcome to `text_widget`. True when the file changed: the window then empties the name
// entry and shows the file afresh.
bool press_follow(const std::filesystem::path& follow_file, const std::string& user_id_text,
                  const std::string& name_text, LogView* text_widget);

// 取消关注 with a row selected: removes that creator and logs the outcome. The window then shows
// the file afresh whatever the outcome, so that a row the file no longer lists goes too.
void press_unfollow(const std::filesystem::path& follow_file, const std::string& selected_id, LogView* text_widget);

// 同步全部: every creator of the file as it stands when the run begins, one after another on
// one worker, with the check box and the number box as they are at the press (never the
// configuration's own keys) and without a page limit. 停止 ends the whole run.
struct SyncAllPress {
    CrawlOptions options;  // the stop token and the observer are the crawl registry's to add
    CrawlRegistry::Job job;
};
SyncAllPress read_sync_all_press(const std::filesystem::path& follow_file, bool sync, int jobs, LogView* text_widget);
