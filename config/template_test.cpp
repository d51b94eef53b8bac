/*
 * Runs fill_template over a table of templates, each either filled to an exact text or refused.
 * For a refusal just the presence of some message is checked, so its wording can change freely.
 */
#include "config/template.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* tmpl;
    const char* user_id;
    const char* expected;  // null: the template is refused
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.tmpl; }

class FillTemplate : public testing::TestWithParam<Case> {};

TEST_P(FillTemplate, FillsOrRefuses) {
    const Case& c = GetParam();
    const auto result = fill_template(c.tmpl, c.user_id);
    // A null pointer rather than an empty string marks refusal, because the empty template is
    // valid and gives an empty result.
    if (c.expected) {
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << std::get<TemplateError>(result).text;
        EXPECT_EQ(std::get<std::string>(result), c.expected);
    } else {
        ASSERT_TRUE(std::holds_alternative<TemplateError>(result)) << std::get<std::string>(result);
        EXPECT_FALSE(std::get<TemplateError>(result).text.empty());
    }
}

// Doubled braces are read from the left: "{{{user_id}}}" is one literal brace, the field, then
// another literal brace, giving "{u}". In "{user_id}}" the field takes the first closing brace and
// the second stands alone, so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Templates, FillTemplate,
    testing::Values(
        Case{"videos/{user_id}", "3x9k", "videos/3x9k"},
        Case{"https://www.kuaishou.com/profile/{user_id}", "abc", "https://www.kuaishou.com/profile/abc"},
        Case{"{user_id}-{user_id}", "u", "u-u"},
        Case{"{{user_id}}", "u", "{user_id}"},
        Case{"a{{b}}c", "u", "a{b}c"},
        Case{"{{{user_id}}}", "u", "{u}"},
        Case{"no placeholder", "u", "no placeholder"},
        Case{"", "u", ""},
        // The id goes in exactly as typed: no escaping of any kind.
        Case{"x/{user_id}", "../{user_id} 空格", "x/../{user_id} 空格"},
        Case{"{uid}", "u", nullptr},
        Case{"{}", "u", nullptr},
        Case{"{0}", "u", nullptr},
        Case{"{user_id!r}", "u", nullptr},
        Case{"{user_id:>5}", "u", nullptr},
        Case{"{user_id.x}", "u", nullptr},
        Case{"{user_id[0]}", "u", nullptr},
        Case{"{ user_id }", "u", nullptr},
        Case{"a{b", "u", nullptr},
        Case{"a}b", "u", nullptr},
        Case{"{user_id}}", "u", nullptr},
        Case{"{", "u", nullptr},
        Case{"}", "u", nullptr}));

}  // namespace
