// The 设置 dialog's number boxes: what a typed text holds, how a value is shown, where the
// arrows take it.

#include "win32gui/number_box_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

TEST(NumberBoxText, ReadsSecondsAsPeopleTypeThem) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"2", 2},         {" 1.5 ", 1.5},  {".5", 0.5},       {"3.", 3},       {"0", 0},
        {"3600", 3600},   {"007.25", 7.25}, {"", std::nullopt}, {".", std::nullopt},
        {"1.5.1", std::nullopt}, {"-1", std::nullopt}, {"+2", std::nullopt}, {"1e3", std::nullopt},
        {"1,5", std::nullopt}, {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"２", std::nullopt},  // full-width digits are not the box's
    };
    for (const auto& c : cases) EXPECT_EQ(read_decimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberBoxText, ShowsTheShortestTextThatReadsBack) {
    for (const double value : {0.0, 2.0, 1.5, 0.25, 3600.0, 0.1, 2.75}) {
        const std::string text = decimal_text(value);
        EXPECT_EQ(read_decimal(text), value) << text;
    }
    EXPECT_EQ(decimal_text(2), "2");
    EXPECT_EQ(decimal_text(1.5), "1.5");
    EXPECT_EQ(decimal_text(0.1), "0.1");
}

// Half-second steps from whatever is typed, to the next half second in the arrow's direction,
// never below 0 nor above 3600.
TEST(NumberBoxText, ArrowsStepToTheNextMultiple) {
    const struct {
        const char* text;
        int steps;
        double value;
    } cases[] = {
        {"2", 1, 2.5},        {"2", -1, 1.5},       {"1.3", 1, 1.5},      {"1.3", -1, 1},
        {"1.5", 3, 3},        {"0", -1, 0},         {"0.2", -1, 0},       {"3600", 1, 3600},
        {"3599.9", 1, 3600},  {"5000", -1, 3600},   {"abc", 1, 0.5},      {"", -1, 0},
        {"1.3", 0, 1.3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stepped_decimal(c.text, c.steps, 0.5, 0, 3600), c.value) << c.text << " " << c.steps;
}

// What the count boxes hold: a whole number, or a value no range takes, so that saving says
// why it cannot.
TEST(NumberBoxText, CountsOrAValueNoRangeTakes) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"4", 4}, {" 8 ", 8}, {"0", 0}, {"-3", -3}, {"", -1}, {"1.5", -1}, {"四", -1},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(read_count(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
