/*
 * Checks title cleaning with a table of captions and exact results, then the time-based fallback,
 * then strip_forbidden alone. The table holds only captions that leave some text, because the
 * fallback depends on the clock and needs a test of its own.
 */
#include "feed/title.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "util/text.h"

namespace {

struct Case {
    const char* name;
    std::string caption;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class CleanTitle : public testing::TestWithParam<Case> {};

TEST_P(CleanTitle, Cleans) { EXPECT_EQ(clean_title(GetParam().caption), GetParam().expected); }

// In cut_after_collapse, 60 copies of "a" with two spaces shrink to 119 characters after
// collapsing and trimming, and the first 100 are 50 copies of "a ". Cutting before collapsing
// would give a shorter title. The emoji row shows that the limit counts code points, not bytes.
INSTANTIATE_TEST_SUITE_P(
    Captions, CleanTitle,
    testing::Values(
        Case{"line_breaks_and_runs", "今天\n天气\r\n很好   真的\t\t好", "今天 天气 很好 真的 好"},
        Case{"forbidden_joined", "a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"},
        Case{"full_width_forms_stay", "问：真的？＊", "问：真的？＊"},
        Case{"ideographic_space", "你好\u3000世界", "你好 世界"},
        Case{"zero_width_space_stays", "a\u200Bb", "a\u200Bb"},
        Case{"bom_stays", "\uFEFFa", "\uFEFFa"},
        Case{"other_white_space", "a\u2003\u2028\u0085b\u1680c", "a b c"},
        Case{"nbsp_vt_ff", "a\u00A0b\vc\fd", "a b c d"},
        Case{"controls_removed", std::string("a\x01\x1F\x7F") + "b" + std::string(1, '\0') + "c", "abc"},
        Case{"file_separators_are_white_space", "a\x1C\x1D b", "a b"},
        Case{"trimmed", "  \u3000 标题 \n", "标题"},
        Case{"slash_between_spaces", "a / b", "a b"},
        Case{"emoji_count_one", repeat("😀", 120), repeat("😀", 100)},
        Case{"cut_to_100", repeat("中", 150), repeat("中", 100)},
        Case{"cut_leaves_trailing_space", repeat("x", 99) + " yz", repeat("x", 99) + " "},
        Case{"cut_after_collapse", repeat("a  ", 60), repeat("a ", 50)},
        Case{"dots_stay", "..", ".."}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The clock is read before and after the call, so the number in the title must lie between the two
// readings even if a second passes meanwhile.
TEST(CleanTitleFallback, EmptyOrRemovedOnlyUsesUnixTime) {
    const std::string captions[] = {"", "   ", "\n\t", "/\\:*?\"<>|", "\x01\x02"};
    for (const std::string& caption : captions) {
        const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
        const std::string title = clean_title(caption);
        const auto after = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
        std::smatch m;
        // regex_match has to cover the whole title. ASSERT stops here on a mismatch, since stoll
        // would throw on the empty group.
        ASSERT_TRUE(std::regex_match(title, m, std::regex("无标题_(\\d+)"))) << title;
        const long long t = std::stoll(m[1]);
        EXPECT_GE(t, before);
        EXPECT_LE(t, after);
    }
}

// Unlike full title cleaning, the tab and line feed vanish without becoming spaces, while the
// ordinary space stays.
TEST(StripForbidden, RemovesExactlyControlsAndTheNineCharacters) {
    EXPECT_EQ(u32_to_utf8(strip_forbidden(utf8_to_u32("../..\\etc/passwd\t\n 中"))), "....etcpasswd 中");
}

}  // namespace
