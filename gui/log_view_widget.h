#pragma once

#include <QPlainTextEdit>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "runlog/log_view.h"

// The window's log view (`log_text`): a read-only, scrollable text area in a fixed-width
// font, and the LogView that crawl workers write to.
//
// append_line and show_progress may be called from any thread. They hand the text over by
// value to the view's thread and return at once; the view's thread applies the hand-overs
// in the order they were made, so lines appear in the order they were logged. The widget
// itself is only ever touched on its own thread.
class LogViewWidget final : public QPlainTextEdit, public LogView {
public:
    explicit LogViewWidget(QWidget* parent = nullptr);

    void append_line(std::string line) override;
    void show_progress(std::uint64_t progress_id, std::string line) override;

    // Room for 100 characters by 30 lines of the view's font.
    QSize sizeHint() const override;

private:
    void add_line(const std::string& line);
    void set_progress(std::uint64_t progress_id, const std::string& line);
    void scroll_to_end();

    // Block number of each download's progress line. Lines are only ever appended and the
    // view is never cleared, so a block number stays valid for the life of the window.
    // Touched on the view's thread only.
    std::unordered_map<std::uint64_t, int> progress_blocks_;
};

// Consolas 9 pt, or the system's fixed-width font at 9 pt where Consolas is missing.
QFont log_font();
