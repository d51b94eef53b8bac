#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "config/config.h"
#include "sync/archive.h"
#include "video/item_steps.h"

class LogView;

// Sync mode keeps a save folder in step with a profile that is crawled again and again. It
// uses the folder's archive to skip recorded videos without a request, and ends the crawl at
// the first page that holds nothing new, as long as nothing can hide behind that page:
//
// - A page ends the crawl when every element on it that names a video was recorded by an
//   earlier run (one that began before this one) that has ended cleanly. Elements without a
//   video address are passed over as usual and count neither way, but at least one recorded
//   video is needed. Videos are listed newest first, so everything below such a page was
//   there when that clean run went past it.
// - The early stop is held back for a whole run when the run that began before it did not
//   end cleanly: it failed an element, ended on a page failure or the page limit, was
//   stopped or killed, or is still running. That run may have stopped anywhere, so this one
//   walks every page.
// - A run ends cleanly when it reached the end of the feed or an early stop and every video
//   element on the pages it walked ended with its file found complete (and recorded). A video
//   without an id cannot be recognised later and is never recorded: it is handled as without
//   sync mode, and its page never ends the crawl.
// - A recorded video whose file is gone, cut or replaced shows that the folder and the
//   archive are out of step: from then on no page ends the run early, which walks on to the
//   end of the feed (files below the page where a run stops are not looked at: a run without
//   sync mode checks a whole folder).
//
// It is a layer around the item steps: they report what became of each video, and this
// records it.
class SyncRun {
public:
    // Opens the archive of the save folder `save_path` and records this run as begun. Null,
    // after one "[WARN]" line, when the archive cannot be used: the crawl then goes on as
    // without sync mode. A wait for a busy archive ends when `stop` is requested (and the
    // archive is no longer used, without a line).
    static std::unique_ptr<SyncRun> start(const std::filesystem::path& save_path, LogView* view,
                                          const std::stop_token& stop);

    SyncRun(Archive archive, std::filesystem::path file, std::int64_t run_id, bool may_stop_early, LogView* view,
            std::stop_token stop);

    // The item steps in sync mode: a recorded video whose file is there whole is skipped
    // without a request; everything else goes through handle_planned_item, and a file found
    // whole is recorded. Throws as it does. Safe to call from the workers of one page at once.
    ItemResult handle_planned(const TransferContext& context, http::Client& client, const ItemPlan& plan,
                              const std::filesystem::path& save_dir);
    // An element that could not even be planned (malformed).
    void element_failed();
    // A whole video lacks a file the user asked for beside it: the run is not clean, so that
    // the next one walks every page and makes it.
    void sidecar_missing();
    // Whether the archive names the file `plan` would use as the file of a video other than
    // `video_id` (any recorded video, when it has none).
    [[nodiscard]] bool name_taken(const ItemPlan& plan, const std::optional<std::string>& video_id);

    // Between pages, on the crawl's own thread:
    void start_page();
    // True when the page just handled holds only videos recorded before (see above).
    [[nodiscard]] bool page_ends_sync() const;
    // The feed has no more pages (or the crawl stopped early on a page of known videos).
    void reached_end();
    // Records how the run ended; called once when the page loop is over, stopped or not.
    void finish();

private:
    // What the archive says of one element before it is handled.
    struct Lookup {
        bool in_use = false;                 // the archive answered
        bool known = false;                  // recorded by an earlier run that ended cleanly
        std::optional<VideoRecord> skip_as;  // the recorded file, there whole
    };
    Lookup look_up(const std::filesystem::path& save_path, const std::optional<std::string>& video_id);

    // What became of a video that went through the item steps: a file found whole is
    // recorded; anything else but a stop leaves the run unclean.
    void note_result(const std::optional<std::string>& video_id, const Json& item, const ItemResult& result);

    // Stops using the archive for the rest of the run, with one "[WARN]" line. Called with
    // the lock held.
    void give_up(const ArchiveError& error);

    mutable std::mutex mutex_;  // guards everything below: one archive connection, many workers
    std::optional<Archive> archive_;
    const std::filesystem::path file_;
    const std::int64_t run_id_;
    const bool may_stop_early_;
    std::size_t page_known_ = 0;    // elements recorded by earlier clean runs
    std::size_t page_unknown_ = 0;  // elements that are new, not recognisable, or malformed
    bool reached_end_ = false;
    bool unclean_ = false;
    // A recorded video's file was not there whole: no page may end this run early.
    bool out_of_step_ = false;
    LogView* const view_;
    const std::stop_token stop_;
};

// Whether a crawl runs in sync mode: the crawl's own option when given, else the `sync` key
// of the configuration it loaded. A `sync` value that is neither true, false nor null is
// reported with one "[WARN]" line and leaves sync mode off.
bool sync_requested(const std::optional<bool>& option, const Config& own_config, LogView* view);
