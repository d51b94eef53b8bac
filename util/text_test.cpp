// Text from outside shown escaped: every control character visible, every other byte as it was.

#include "util/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownEscaped, ControlCharactersBecomeVisibleAndNothingElseChanges) {
    using namespace std::string_literals;
    const struct {
        std::string in;
        std::string escaped;  // LineEnds::Escaped
        std::string kept;     // LineEnds::Kept
    } cases[] = {
        {"", "", ""},
        {"plain 中文 ✓ \\x1b", "plain 中文 ✓ \\x1b", "plain 中文 ✓ \\x1b"},
        // A terminal title and a screen clear: an OSC ended by BEL, a CSI.
        {"\x1b]0;pwned\x07\x1b[2J", "\\x1b]0;pwned\\x07\\x1b[2J", "\\x1b]0;pwned\\x07\\x1b[2J"},
        {"a\0b"s, "a\\x00b", "a\\x00b"},
        {"\t\r\n\x1f\x7f", "\\x09\\x0d\\x0a\\x1f\\x7f", "\\x09\\x0d\n\\x1f\\x7f"},
        // C1 controls (U+0080..U+009F; U+009B is an 8-bit CSI), and their neighbours that are none.
        {"\u0080\u009b\u009f", "\\u0080\\u009b\\u009f", "\\u0080\\u009b\\u009f"},
        {"\u00a0\u00bf\u0100", "\u00a0\u00bf\u0100", "\u00a0\u00bf\u0100"},
        // Bytes that are not UTF-8 stay for the log's own replacement; a lone C2 is no C1.
        {"\xc2", "\xc2", "\xc2"},
        {"\xc2\x41\xff\x9b", "\xc2\x41\xff\x9b", "\xc2\x41\xff\x9b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_escaped(c.in), c.escaped) << c.in;
        EXPECT_EQ(shown_escaped(c.in, LineEnds::Kept), c.kept) << c.in;
    }
}

}  // namespace
