/*
 * Runs read_user_text over a table of texts, one generated test per row, and checks which
 * alternative of the variant comes back together with the string it carries. The rows from cases()
 * reach the LinkTable body through the instantiation near the end, and the body picks its checks
 * by the row's kind. Sorting a text makes no request, so links of any host can stand in the table.
 * A separate test covers the escaping in the line that reports a text without an id.
 */
#include "links/profile_link.h"

#include <gtest/gtest.h>

namespace {

// One value for each alternative of UserText; a new alternative needs a value here and a case in
// the switch below.
enum class Kind { Id, Profile, Share, None };

struct LinkCase {
    // Becomes the last part of the generated test's name, so it must be unique in the table and
    // hold only letters, digits or underscores.
    const char* name;
    std::string text;
    Kind kind;
    std::string expected;  // the id (Id, Profile), the link to follow (Share) or the link named (None)
};

std::vector<LinkCase> cases() {
    return {
        {"BareId", "3xabcdef", Kind::Id, "3xabcdef"},
        {"IdKeptUnchanged", " 3x9k ", Kind::Id, " 3x9k "},
        {"ProfileAddress", "https://www.kuaishou.com/profile/3xabc", Kind::Profile, "3xabc"},
        {"ProfileAnyHostUnderService", "http://live.kuaishou.com/profile/3xabc", Kind::Profile, "3xabc"},
        {"ProfileBareDomain", "https://kuaishou.com/profile/3xabc", Kind::Profile, "3xabc"},
        {"ProfileQueryFragmentSlash", "https://www.kuaishou.com/profile/3xabc/?source=share&x=1#top", Kind::Profile, "3xabc"},
        {"UpperCaseSchemeAndHost", "HTTPS://WWW.KUAISHOU.COM/profile/3xabc", Kind::Profile, "3xabc"},
        {"ShareMessage", "看看这个作品！https://v.kuaishou.com/AbC12 复制此链接，打开快手", Kind::Share, "https://v.kuaishou.com/AbC12"},
        {"ShareMessageProfile", "主页 http://www.kuaishou.com/profile/3xq?fid=1。快来看", Kind::Profile, "3xq"},
        {"FirstAddressWins", "a https://v.kuaishou.com/one b https://www.kuaishou.com/profile/two", Kind::Share,
         "https://v.kuaishou.com/one"},
        {"SentenceEndNotPartOfTheLink", "(https://v.kuaishou.com/AbC12).", Kind::Share, "https://v.kuaishou.com/AbC12"},
        {"OtherPathUnderService", "https://www.kuaishou.com/short-video/3xabc", Kind::Share,
         "https://www.kuaishou.com/short-video/3xabc"},
        {"LookalikeHost", "https://kuaishou.com.evil.test/profile/3xabc", Kind::Share,
         "https://kuaishou.com.evil.test/profile/3xabc"},
        {"SuffixWithoutDot", "https://notkuaishou.com/profile/3xabc", Kind::Share, "https://notkuaishou.com/profile/3xabc"},
        {"IpHostIsNotTheService", "http://127.0.0.1:8080/profile/3xabc", Kind::Share, "http://127.0.0.1:8080/profile/3xabc"},
        {"Ipv6HostIsNotTheService", "http://[::1]:8080/profile/3xabc", Kind::Share, "http://[::1]:8080/profile/3xabc"},
        {"ProfileWithoutId", "https://www.kuaishou.com/profile/", Kind::Share, "https://www.kuaishou.com/profile/"},
        {"JavascriptRefused", "javascript:alert(1)", Kind::None, "javascript:alert(1)"},
        {"FileRefused", "file:///etc/passwd", Kind::None, "file:///etc/passwd"},
        {"UnreadableAddress", "https://", Kind::None, "https://"},
    };
}

class LinkTable : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkTable, TakesTheTextAsItShould) {
    const LinkCase& c = GetParam();
    // Each case asserts the alternative before std::get, which would throw on a mismatch instead
    // of reporting a plain failure.
    const UserText got = read_user_text(c.text);
    switch (c.kind) {
        case Kind::Id:
            ASSERT_TRUE(std::holds_alternative<UserIdText>(got));
            EXPECT_EQ(std::get<UserIdText>(got).id, c.expected);
            break;
        case Kind::Profile:
            ASSERT_TRUE(std::holds_alternative<ProfileAddress>(got));
            EXPECT_EQ(std::get<ProfileAddress>(got).id, c.expected);
            break;
        case Kind::Share:
            ASSERT_TRUE(std::holds_alternative<ShareLink>(got));
            EXPECT_EQ(std::get<ShareLink>(got).link, c.expected);
            break;
        case Kind::None:
            ASSERT_TRUE(std::holds_alternative<NoUserId>(got));
            // The link is compared through the finished line, so an expected text of this kind
            // must hold nothing that the escaping changes.
            EXPECT_EQ(no_user_id_line(std::get<NoUserId>(got).link), "链接中没有找到用户ID：" + c.expected);
            break;
    }
}

// The lambda turns the row's name into the suffix, as in
// Texts/LinkTable.TakesTheTextAsItShould/BareId.
INSTANTIATE_TEST_SUITE_P(Texts, LinkTable, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

TEST(NoUserIdLine, EscapesControlCharacters) {
    // The escape byte becomes the four visible characters \x1b and the line feed becomes \x0a,
    // while the printable "[2J" stays as it is.
    EXPECT_EQ(no_user_id_line("data:\x1b[2J\n"), "链接中没有找到用户ID：data:\\x1b[2J\\x0a");
}

}  // namespace
