/*
 * Sends one download's progress to the log view if there is one, else to the shared board, else to
 * the console line it rewrites in place. The id drawn at construction tells the downloads apart in
 * the view and on the board.
 */
#include "video/progress_line.h"

#include <atomic>
#include <cstdio>

#include "runlog/clock.h"
#include "runlog/log_view.h"
#include "runlog/runlog.h"
#include "video/progress_board.h"

namespace {

// Atomic, because downloads may be constructed on several threads and two must not share an id.
std::atomic<std::uint64_t> NEXT_PROGRESS_ID{1};

}  // namespace

std::string progress_text(std::uint64_t downloaded_size, std::uint64_t total_size) {
    const double percent = total_size > 0 ? static_cast<double>(downloaded_size) / static_cast<double>(total_size) * 100 : 0.0;
    char buf[128];
    std::snprintf(buf, sizeof buf, "[PROG] 进度：%.1f%% (%.2fMB/%.2fMB)", percent,
                  static_cast<double>(downloaded_size) / 1024 / 1024, static_cast<double>(total_size) / 1024 / 1024);
    return buf;
}

ProgressLine::ProgressLine(LogView* view, ProgressBoard* board) : view_(view), board_(board), id_(NEXT_PROGRESS_ID++) {}

void ProgressLine::show(std::uint64_t done, std::uint64_t total, std::uint64_t arrived) {
    if (board_ && !view_) return board_->update(id_, done, total, arrived);
    std::string line = log_stamp() + " " + progress_text(done, total);
    if (view_) {
        view_->show_progress(id_, std::move(line));
    } else {
        // The carriage return without a newline lets the next call overwrite this line; the flag
        // tells interrupt() that a newline is still owed.
        write_console("\r" + line);
        console_line_open_ = true;
    }
}

void ProgressLine::interrupt() {
    if (board_) board_->finish(id_);
    if (console_line_open_) write_console("\n");
    console_line_open_ = false;
}

void ProgressLine::finish() {
    if (board_) {
        board_->finish(id_);  // no line of its own to end
    } else {
        write_console("\n");
        console_line_open_ = false;
    }
}
