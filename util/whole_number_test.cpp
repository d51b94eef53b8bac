/*
 * Checks parse_whole_number with two tables, one of accepted texts with their values and one of
 * refused texts.
 */
#include "util/whole_number.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ParseWholeNumber, AcceptsSignedDigitsWithSurroundingWhiteSpace) {
    const std::pair<const char*, long long> cases[] = {
        {"0", 0},        {"7", 7},          {"+7", 7},           {"-3", -3},  {"007", 7},
        {" 12 ", 12},    {"\t5\n", 5},      {"\xE3\x80\x80" "9", 9},  // ideographic space
        {"99999999999999999999", std::numeric_limits<long long>::max()},
        {"-99999999999999999999", std::numeric_limits<long long>::min()},
        {"9223372036854775807", std::numeric_limits<long long>::max()},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
    };
    for (const auto& [text, value] : cases) {
        const auto parsed = parse_whole_number(text);
        // Ends the test here on nullopt, since the next line dereferences the result.
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(*parsed, value) << text;
    }
}

TEST(ParseWholeNumber, RefusesEverythingElse) {
    // The full-width １２ are not ASCII digits, and U+200B before the 3 is not trimmed as white
    // space, so both fail at their first byte.
    for (const char* text : {"", "  ", "abc", "1.5", "1e3", "0x10", "1_000", "+", "-", "--1", "1 2", "１２",
                             "3a", "\xE2\x80\x8B" "3"}) {
        EXPECT_FALSE(parse_whole_number(text).has_value()) << text;
    }
}

}  // namespace
