#include "win32gui/edit_lines.h"

namespace {
constexpr std::size_t LINE_END = 2;  // "\r\n"
}  // namespace

EditLines::Change EditLines::append(std::size_t length) {
    Change change{size_, size_, !lengths_.empty()};
    size_ += (change.line_end_first ? LINE_END : 0) + length;
    lengths_.push_back(length);
    return change;
}

EditLines::Change EditLines::show_progress(std::uint64_t progress_id, std::size_t length) {
    const auto found = progress_lines_.find(progress_id);
    if (found == progress_lines_.end()) {
        progress_lines_.emplace(progress_id, lengths_.size());
        return append(length);
    }
    // Progress lines are usually among the last: the line's place is counted from the end.
    const std::size_t line = found->second;
    std::size_t start = size_;
    for (std::size_t j = lengths_.size() - 1; j > line; --j) start -= lengths_[j] + LINE_END;
    start -= lengths_[line];
    const Change change{start, start + lengths_[line], false};
    size_ = size_ - lengths_[line] + length;
    lengths_[line] = length;
    return change;
}
