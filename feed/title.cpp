/*
 * Turns captions into title text in a fixed order: decode to code points, turn separating controls
 * into spaces, drop forbidden characters, collapse and trim white space, cut, encode again.
 * clean_title adds the time-based fallback when that leaves nothing, while strip_forbidden offers
 * the removal step alone.
 */
#include "feed/title.h"

#include <chrono>

#include "util/text.h"

namespace {

constexpr size_t MAX_TITLE_LENGTH = 100;

bool is_forbidden(char32_t c) {
    if (c <= 0x1F || c == 0x7F) return true;
    switch (c) {
        case U'\\': case U'/': case U':': case U'*': case U'?': case U'"': case U'<': case U'>': case U'|':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::u32string strip_forbidden(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text)
        if (!is_forbidden(c)) out += c;
    return out;
}

std::string clean_title_text(std::string_view title) {
    // Working on code points keeps the later cut from splitting a UTF-8 sequence.
    std::u32string text = utf8_to_u32(title);
    // Line breaks and the like become spaces first, so that the words they separated stay
    // apart once the control characters are gone.
    for (char32_t& c : text)
        if (c == 0x0A || c == 0x0D || c == 0x09 || c == 0xA0 || c == 0x0B || c == 0x0C) c = U' ';
    text = strip_forbidden(text);

    // Collapsing follows the removal, so "a / b", which has two adjacent spaces once the slash is
    // gone, becomes "a b".
    std::u32string collapsed;
    collapsed.reserve(text.size());
    bool in_space = false;
    for (char32_t c : text) {
        if (is_white_space(c)) {
            if (!in_space) collapsed += U' ';
            in_space = true;
        } else {
            collapsed += c;
            in_space = false;
        }
    }
    size_t begin = 0, end = collapsed.size();
    while (begin < end && collapsed[begin] == U' ') ++begin;
    while (end > begin && collapsed[end - 1] == U' ') --end;
    // The cut comes after trimming and can therefore leave a space at the end: 99 letters, a space
    // and more text keep the space as the 100th code point.
    std::u32string result = collapsed.substr(begin, std::min(end - begin, MAX_TITLE_LENGTH));

    return u32_to_utf8(result);
}

std::string untitled_title() {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return std::string(UNTITLED_PREFIX) + std::to_string(now.count());
}

std::string clean_title(std::string_view title) {
    std::string text = clean_title_text(title);
    return text.empty() ? untitled_title() : text;
}
