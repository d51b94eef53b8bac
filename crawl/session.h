#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "config/config.h"
#include "cookies/cookie_jar.h"
#include "cookies/cookie_source.h"
#include "crawl/progress_board.h"
#include "http/http.h"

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
};

// The values a request takes from one loaded configuration, read and checked once per load
// instead of at every request. A value that cannot be sent stays a failure of the requests
// that need it, as the configuration's rules say.
struct RequestSettings {
    std::shared_ptr<const Config> config;
    std::variant<std::vector<http::Header>, http::Failure> feed_headers;
    std::variant<std::vector<http::Header>, http::Failure> user_agent;
    std::variant<double, http::Failure> timeout;
    std::variant<double, http::Failure> interval;
    std::variant<std::string, http::Failure> api_url;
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

    // Waits `seconds` unless a stop is requested first; false when stopped.
    [[nodiscard]] bool pause(double seconds) const;
    bool stop_requested() const { return options.stop.stop_requested(); }
    LogView* view() const { return options.text_widget; }
    // The console's summary line while several videos download at once; null with one.
    ProgressBoard* progress_board() const { return jobs > 1 ? &board_ : nullptr; }
    CrawlObserver* observer() const { return options.observer; }

    const CrawlOptions options;
    const std::shared_ptr<const Config> own_config;  // the configuration this crawl's load produced
    const std::string save_dir;                      // as the configuration names it
    const std::filesystem::path save_path;
    std::unique_ptr<SyncRun> sync;  // in sync mode, once the save folder's archive is open
    std::optional<CookieJar> cookies;  // read from a cookie source at the start; replaces headers.Cookie
    const int jobs;     // elements of a page handled at once
    const int retries;  // further attempts of a request that failed for a reason that may pass

private:
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const RequestSettings> settings_;
    mutable ProgressBoard board_;
};

// The settings of `config` as requests send them; `own_config` supplies the two headers
// that name the profile. Exposed for tests.
RequestSettings read_request_settings(std::shared_ptr<const Config> config, const Config& own_config);
