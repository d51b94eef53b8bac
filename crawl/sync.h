#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "crawl/archive.h"
#include "crawl/feed_item.h"

struct CrawlSession;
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
class SyncRun {
public:
    // Opens the archive of the session's save folder and records this run as begun. Null,
    // after one "[WARN]" line, when the archive cannot be used: the crawl then goes on as
    // without sync mode.
    static std::unique_ptr<SyncRun> start(const CrawlSession& session);

    SyncRun(Archive archive, std::filesystem::path file, std::int64_t run_id, bool may_stop_early, LogView* view);

    // The item steps in sync mode: a recorded video whose file is there whole is skipped
    // without a request; everything else goes through handle_planned_item. Throw as it does.
    // Safe to call from the workers of one page at once: each element is handled start to
    // finish on one thread.
    ItemOutcome handle_item(const CrawlSession& session, http::Client& client, const Json& item, long long page_num,
                            std::size_t position);
    ItemOutcome handle_planned(const CrawlSession& session, http::Client& client, const ItemPlan& plan);
    // An element that could not even be planned (malformed).
    void element_failed();

    // Between pages, on the crawl's own thread:
    void start_page();
    // True when the page just handled holds only videos recorded before (see above).
    [[nodiscard]] bool page_ends_sync() const;
    // The feed has no more pages (or the crawl stopped early on a page of known videos).
    void reached_end();
    // Records how the run ended; called once when the page loop is over, stopped or not.
    void finish();

    // A file of the element this thread is handling was found complete at `size` bytes: by a
    // finished download of every announced byte, a size probe, or a ranged request that named
    // the file's size as the video's.
    void file_complete(const std::filesystem::path& save_path, std::uint64_t size);

private:
    // What the archive says of one element before it is handled.
    struct Lookup {
        bool in_use = false;                 // the archive answered
        bool known = false;                  // recorded by an earlier run that ended cleanly
        std::optional<std::string> skip_as;  // the recorded file, there whole
    };
    Lookup look_up(const std::filesystem::path& save_path, const std::optional<std::string>& video_id);

    // The element one thread is handling.
    struct Element {
        std::optional<std::string> video_id;
        std::string caption;
        const Json* item = nullptr;
        bool complete = false;
    };

    // Stops using the archive for the rest of the run, with one "[WARN]" line. Called with
    // the lock held.
    void give_up(const ArchiveError& error);

    mutable std::mutex mutex_;  // guards everything below: one archive connection, many workers
    std::optional<Archive> archive_;
    const std::filesystem::path file_;
    const std::int64_t run_id_;
    const bool may_stop_early_;
    std::map<std::thread::id, Element> current_;
    std::size_t page_known_ = 0;    // elements recorded by earlier clean runs
    std::size_t page_unknown_ = 0;  // elements that are new, not recognisable, or malformed
    bool reached_end_ = false;
    bool unclean_ = false;
    LogView* const view_;
};

// Whether this crawl runs in sync mode: the crawl's own option when given, else the `sync`
// key of the configuration this crawl loaded. A `sync` value that is neither true, false nor
// null is reported with one "[WARN]" line and leaves sync mode off.
bool sync_requested(const CrawlSession& session);

// The hook where a file is found complete; does nothing outside sync mode.
void note_complete_file(const CrawlSession& session, const std::filesystem::path& save_path, std::uint64_t size);
