#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Where the lines of the Win32 log view stand in its edit control's text, in UTF-16 units:
// the lines joined by "\r\n", appended only, never removed. A download's progress line is
// replaced in place, which moves every line after it; the lines' lengths are kept so that
// each change can be placed without reading the control's text back.
class EditLines {
public:
    // Replace the text from `start` to `end` with ("\r\n" first when `line_end_first`) the
    // line's text.
    struct Change {
        std::size_t start = 0;
        std::size_t end = 0;
        bool line_end_first = false;
    };

    // A new line of `length` units at the end.
    Change append(std::size_t length);

    // The progress line `progress_id`, now `length` units long: appended at the first call,
    // replaced where it stands at every later one.
    Change show_progress(std::uint64_t progress_id, std::size_t length);

    // The length of the whole text.
    std::size_t size() const { return size_; }

private:
    std::vector<std::size_t> lengths_;
    std::unordered_map<std::uint64_t, std::size_t> progress_lines_;  // id → line number
    std::size_t size_ = 0;
};
