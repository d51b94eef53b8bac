#pragma once

#include <cstdint>
#include <string>

class LogView;
class ProgressBoard;

// "[PROG] 进度：{percent}% ({done}MB/{total}MB)"
std::string progress_text(std::uint64_t downloaded_size, std::uint64_t total_size);

// Where one download shows its progress: its own line in the log view, the console's line
// rewritten in place, or, while several download at once, its share of the console's one
// summary line.
class ProgressLine {
public:
    ProgressLine(LogView* view, ProgressBoard* board);

    // `done` of `total` bytes (0: not announced) are on disk, `arrived` of them just now.
    void show(std::uint64_t done, std::uint64_t total, std::uint64_t arrived);

    // Before a line of the download's own: the console's progress line ends where it stands.
    void interrupt();

    // The download is over: the console's line (even one never drawn) ends, so that the
    // next line starts on a fresh one.
    void finish();

private:
    LogView* const view_;
    ProgressBoard* const board_;
    const std::uint64_t id_;
    bool console_line_open_ = false;
};
