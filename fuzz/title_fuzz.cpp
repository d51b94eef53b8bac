// clean_title on any bytes: one line of valid UTF-8, without the characters file systems
// forbid, single spaces only, at most 100 code points, never empty, and stable when cleaned
// again.
#include <string>

#include "feed/title.h"
#include "fuzz/fuzz_check.h"
#include "util/text.h"

namespace {

bool forbidden(char32_t c) {
    return c <= 0x1F || c == 0x7F || std::u32string_view(U"\\/:*?\"<>|").find(c) != std::u32string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string title = clean_title(as_text(data, size));
    require(is_valid_utf8(title), "the title is UTF-8");
    const std::u32string t = utf8_to_u32(title);
    require(!t.empty(), "the title is never empty");
    require(t.size() <= 100, "the title has at most 100 code points");
    require(t.front() != U' ', "the title does not begin with white space");
    for (size_t i = 0; i < t.size(); ++i) {
        require(!forbidden(t[i]), "no control character and none of \\ / : * ? \" < > |");
        require(t[i] == U' ' || !is_white_space(t[i]), "the only white space left is U+0020");
        require(!(t[i] == U' ' && i > 0 && t[i - 1] == U' '), "no two spaces in a row");
    }
    // Only a cut at 100 code points can leave a space at the end.
    require(t.back() != U' ' || t.size() == 100, "a trailing space only after the cut");
    if (t.back() != U' ') require(clean_title(title) == title, "a clean title stays as it is");
    return 0;
}
