#pragma once

#include <filesystem>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "config/config.h"
#include "cookies/cookie_jar.h"
#include "cookies/cookie_source.h"
#include "feed/item_plan.h"
#include "feed/request_settings.h"
#include "library/whole_video.h"
#include "video/progress_board.h"
#include "video/transfer_context.h"

namespace http {
class Client;
}
class CrawlObserver;
class LogView;
class SyncRun;

// What the caller asks of one crawl.
struct CrawlOptions {
    std::string user_id;
    long long max_pages = 0;         // greater than 0: a page limit
    LogView* text_widget = nullptr;  // the window's log view, or none
    std::stop_token stop;            // a stop request ends the crawl at its next safe point
    std::optional<int> jobs{};       // videos at once, 1 to 8; unset: concurrent_downloads, else 1
    std::optional<int> retries{};    // tries again per request, 0 to 100; unset: retries, else 0
    std::optional<bool> sync{};      // only new videos; unset: the configuration's `sync`
    CrawlObserver* observer = nullptr;  // told of the folder, the bytes and the videos saved
    CookieOptions cookies{};         // a cookie source named on the command line; else config.yaml's
    std::optional<Sidecars> sidecars{};  // files made beside each video; unset: the configuration's `metadata`
    // Clients kept by a caller that runs several crawls one after another, so that the next
    // crawl's requests reuse the connections of the last; the crawl makes it one client per
    // job. None: the crawl makes its own.
    std::vector<std::unique_ptr<http::Client>>* clients = nullptr;
    // Only checks the login: one request for the first page with the configuration and cookie
    // source a crawl would use, and one line for its answer; nothing is downloaded, no save
    // folder made, no archive opened.
    bool check_only = false;
};

// One crawl from its configuration load to its last line: whose profile it walks, where it
// saves, how it is stopped. Requests take the configuration in force at the time they are
// made (so that a refreshed cookie reaches a running crawl), except for the two headers that
// name a profile, which always name this crawl's own user.
struct CrawlSession {
    CrawlSession(CrawlOptions options, std::shared_ptr<const Config> own_config);
    ~CrawlSession();

    // The settings of the configuration in force, with this crawl's own Referer and
    // profile_referer. Safe to call from several threads.
    std::shared_ptr<const RequestSettings> settings() const;

    bool stop_requested() const { return options.stop.stop_requested(); }
    LogView* view() const { return options.text_widget; }
    CrawlObserver* observer() const { return options.observer; }

    const CrawlOptions options;
    const std::shared_ptr<const Config> own_config;  // the configuration this crawl's load produced
    const std::string save_dir;                      // as the configuration names it
    const std::filesystem::path save_path;
    std::unique_ptr<SyncRun> sync;  // in sync mode, once the save folder's archive is open
    // Read from a cookie source at the start, before any request; replaces headers.Cookie.
    std::optional<CookieJar> cookies;
    const int jobs;     // elements of a page handled at once
    const int retries;  // further attempts of a request that failed for a reason that may pass
    // What each request of this crawl takes from it: the settings, the stop signal, where
    // lines and progress go, the retry setting.
    const TransferContext transfers;
    // How files are named, which time they carry, and what is made beside them.
    const NameTemplate name_template;
    const Naming naming;
    const LibrarySettings library;
    mutable LibraryState library_state;
    // Whole videos some sidecar asked for could not be made for.
    mutable std::atomic<long long> sidecars_missing{0};

    // Logs one "[WARN]" line for each malformed field of `facts` not named before in this crawl.
    void warn_malformed(const VideoFacts& facts) const;

private:
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const RequestSettings> settings_;
    mutable std::set<std::string> warned_fields_;  // guarded by mutex_
    // The console's summary line while several videos download at once.
    ProgressBoard board_;
};
