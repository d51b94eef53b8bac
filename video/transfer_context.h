#pragma once

#include <functional>
#include <memory>
#include <stop_token>

#include "feed/request_settings.h"
#include "util/stoppable_wait.h"

class CrawlObserver;
class LogView;
class ProgressBoard;

// What the requests of one video (and the retries of any request) take from the crawl that
// runs them, and nothing more: the settings in force, the stop signal, where lines and
// progress go, and how often a request that failed for a passing reason is tried again.
struct TransferContext {
    // The settings of the configuration in force when a request is made. Safe to call from
    // several threads.
    std::function<std::shared_ptr<const RequestSettings>()> settings;
    std::stop_token stop;
    LogView* view = nullptr;            // the window's log view, or none: the console
    ProgressBoard* board = nullptr;     // several at once: the console's summary line instead
    CrawlObserver* observer = nullptr;  // told of the bytes and the videos saved
    int retries = 0;
    // A file the download reports whole is flushed to the disk first (fsync, FlushFileBuffers),
    // for a layer that records it as whole: a power loss must not leave a recorded file of
    // zeros. It costs a wait for the disk per video, so a run that records nothing goes without.
    bool flush_whole_files = false;

    bool stop_requested() const { return stop.stop_requested(); }
    // Waits `seconds` unless a stop is requested first; false when stopped.
    [[nodiscard]] bool pause(double seconds) const { return wait_unless_stopped(seconds, stop); }
};
