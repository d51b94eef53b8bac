/*
 * Checks user_id_problem against accepted and refused ids, comparing the exact message each time.
 */
#include "config/user_id.h"

#include <gtest/gtest.h>

#include "util/text.h"

namespace {

TEST(UserId, RefusesWhatWouldLeaveItsFolderOrCarryAControlCharacter) {
    struct Case {
        std::string id;
        std::optional<std::string> problem;
    };
    // Dots are refused only as the whole id, so "3x..a" and "..." pass. The NUL case gives its
    // length, since a plain literal would end at the NUL.
    const std::vector<Case> cases = {
        {"3xabc", std::nullopt},
        {"用户_1", std::nullopt},
        {"3x..a", std::nullopt},
        {"...", std::nullopt},
        {".x", std::nullopt},
        {".", "不能是 . 或 .."},
        {"..", "不能是 . 或 .."},
        {"../x", "不能含 / 或 \\"},
        {"..\\..\\x", "不能含 / 或 \\"},
        {"a/b", "不能含 / 或 \\"},
        {std::string("3x\0y", 4), "不能含控制字符"},
        {"3x\x1b[2J", "不能含控制字符"},
        {"3x\x7f", "不能含控制字符"},
        {"3x\xC2\x85", "不能含控制字符"},  // U+0085
    };
    for (const Case& c : cases) EXPECT_EQ(user_id_problem(c.id), c.problem) << shown_escaped(c.id);
}

}  // namespace
