#pragma once

#include <cstdint>
#include <string>

// The window's log view, as the core sees it. Crawls call these methods from their own
// worker threads; an implementation must hand the text over to the thread that owns the
// view and apply it there, in the order of the calls.
class LogView {
public:
    virtual ~LogView() = default;

    // Appends one log line (stamp included, no trailing line end) at the end of the view.
    virtual void append_line(std::string line) = 0;

    // Shows the progress line of one download. The first call with a given id appends a new
    // line at the end of the view; later calls replace the text of that same line, wherever
    // it stands by then.
    virtual void show_progress(std::uint64_t progress_id, std::string line) = 0;
};
