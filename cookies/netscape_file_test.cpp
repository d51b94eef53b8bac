#include "cookies/netscape_file.h"

#include <gtest/gtest.h>

namespace {

// One line of a cookies.txt file and what it reads as: nullopt for a line that is skipped as
// unreadable, a cookie's fields otherwise.
struct LineCase {
    const char* what;
    std::string line;
    bool readable;
    std::string domain = "";
    bool host_only = true;
    std::string path = "/";
    bool secure = false;
    std::int64_t expiry = 0;
    std::string name = "";
    std::string value = "";
};

class NetscapeLine : public testing::TestWithParam<LineCase> {};

TEST_P(NetscapeLine, ReadsAsExpected) {
    const LineCase& c = GetParam();
    const NetscapeFile file = parse_netscape_cookies(c.line + "\n");
    EXPECT_FALSE(file.json);
    if (!c.readable) {
        EXPECT_TRUE(file.cookies.empty());
        EXPECT_EQ(file.unreadable, 1);
        return;
    }
    ASSERT_EQ(file.cookies.size(), 1u);
    EXPECT_EQ(file.unreadable, 0);
    const Cookie& got = file.cookies[0];
    EXPECT_EQ(got.domain, c.domain);
    EXPECT_EQ(got.host_only, c.host_only);
    EXPECT_EQ(got.path, c.path);
    EXPECT_EQ(got.secure, c.secure);
    EXPECT_EQ(got.expiry, c.expiry);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, NetscapeLine,
    testing::Values(
        LineCase{"domain cookie", ".kuaishou.com\tTRUE\t/\tFALSE\t1900000000\tdid\tweb_1", true, "kuaishou.com", false, "/",
                 false, 1900000000, "did", "web_1"},
        LineCase{"host-only, https only", "www.kuaishou.com\tFALSE\t/rest\tTRUE\t0\tuserId\t42", true, "www.kuaishou.com",
                 true, "/rest", true, 0, "userId", "42"},
        LineCase{"HttpOnly prefix", "#HttpOnly_.kuaishou.com\tTRUE\t/\tTRUE\t1900000000\tkuaishou.server.web_st\tabc", true,
                 "kuaishou.com", false, "/", true, 1900000000, "kuaishou.server.web_st", "abc"},
        // The flag decides, as in curl; the dot alone does not make a domain cookie.
        LineCase{"dot with FALSE", ".kuaishou.com\tFALSE\t/\tFALSE\t0\ta\tb", true, "kuaishou.com", true, "/", false, 0, "a",
                 "b"},
        LineCase{"TRUE without dot", "kuaishou.com\tTRUE\t/\tFALSE\t0\ta\tb", true, "kuaishou.com", false, "/", false, 0, "a",
                 "b"},
        LineCase{"flags in lower case", "kuaishou.com\ttrue\t/\tfalse\t0\ta\tb", true, "kuaishou.com", false, "/", false, 0,
                 "a", "b"},
        LineCase{"domain in upper case", "WWW.Kuaishou.COM\tFALSE\t/\tFALSE\t0\ta\tb", true, "www.kuaishou.com", true, "/",
                 false, 0, "a", "b"},
        LineCase{"fractional expiry", "kuaishou.com\tFALSE\t/\tFALSE\t1900000000.75\ta\tb", true, "kuaishou.com", true, "/",
                 false, 1900000000, "a", "b"},
        LineCase{"expiry past 64 bits", "kuaishou.com\tFALSE\t/\tFALSE\t99999999999999999999999\ta\tb", true,
                 "kuaishou.com", true, "/", false, INT64_MAX, "a", "b"},
        LineCase{"six fields: empty value", "kuaishou.com\tFALSE\t/\tFALSE\t0\ta", true, "kuaishou.com", true, "/", false, 0,
                 "a", ""},
        LineCase{"value with = and spaces", "kuaishou.com\tFALSE\t/\tFALSE\t0\ta\tx=y z", true, "kuaishou.com", true, "/",
                 false, 0, "a", "x=y z"},
        LineCase{"non-numeric expiry", "kuaishou.com\tFALSE\t/\tFALSE\tnever\ta\tb", false},
        LineCase{"negative expiry", "kuaishou.com\tFALSE\t/\tFALSE\t-1\ta\tb", false},
        LineCase{"flag neither TRUE nor FALSE", "kuaishou.com\tYES\t/\tFALSE\t0\ta\tb", false},
        LineCase{"five fields", "kuaishou.com\tFALSE\t/\tFALSE\t0", false},
        LineCase{"eight fields", "kuaishou.com\tFALSE\t/\tFALSE\t0\ta\tb\tc", false},
        LineCase{"spaces instead of tabs", "kuaishou.com FALSE / FALSE 0 a b", false},
        LineCase{"path without slash", "kuaishou.com\tFALSE\trest\tFALSE\t0\ta\tb", false},
        LineCase{"empty name", "kuaishou.com\tFALSE\t/\tFALSE\t0\t\tb", false},
        LineCase{"semicolon in value", "kuaishou.com\tFALSE\t/\tFALSE\t0\ta\tb; c=d", false},
        LineCase{"control character in value", "kuaishou.com\tFALSE\t/\tFALSE\t0\ta\tb\x01", false},
        LineCase{"empty domain", "\tFALSE\t/\tFALSE\t0\ta\tb", false}),
    [](const testing::TestParamInfo<LineCase>& info) {
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(NetscapeFile, CommentsHeaderBomCrlfAndALastLineWithoutLineEnd) {
    const NetscapeFile file = parse_netscape_cookies(
        "\xEF\xBB\xBF# Netscape HTTP Cookie File\r\n"
        "# https://curl.se/docs/http-cookies.html\r\n"
        "\r\n"
        "   \r\n"
        "a.com\tFALSE\t/\tFALSE\t0\tone\t1\r\n"
        "garbage\r\n"
        "#HttpOnly_b.com\tFALSE\t/\tFALSE\t0\ttwo\t2\r\n"
        "c.com\tFALSE\t/\tFALSE\t0\tthree\t3");
    ASSERT_EQ(file.cookies.size(), 3u);
    EXPECT_EQ(file.cookies[0].value, "1");  // no "\r" left on the value
    EXPECT_EQ(file.cookies[1].domain, "b.com");
    EXPECT_EQ(file.cookies[2].value, "3");
    EXPECT_EQ(file.unreadable, 1);
}

TEST(NetscapeFile, JsonExportsAreRecognised) {
    EXPECT_TRUE(parse_netscape_cookies(R"([{"domain": ".kuaishou.com", "name": "did", "value": "x"}])").json);
    EXPECT_TRUE(parse_netscape_cookies("\xEF\xBB\xBF\n  {\"cookies\": []}").json);
    EXPECT_FALSE(parse_netscape_cookies("# [not json]\n").json);
}

TEST(NetscapeFile, NulBytesAndEmptyFilesHoldNoCookie) {
    const NetscapeFile nul = parse_netscape_cookies(std::string(4096, '\0'));
    EXPECT_TRUE(nul.cookies.empty());
    EXPECT_EQ(nul.unreadable, 1);
    EXPECT_FALSE(nul.json);
    const NetscapeFile empty = parse_netscape_cookies("");
    EXPECT_TRUE(empty.cookies.empty());
    EXPECT_EQ(empty.unreadable, 0);
    // A NUL inside a cookie line makes that line unreadable, not the file.
    const NetscapeFile mixed = parse_netscape_cookies("a.com\tFALSE\t/\tFALSE\t0\tn\tv" + std::string(1, '\0') + "x\n" +
                                                       "a.com\tFALSE\t/\tFALSE\t0\tgood\tv\n");
    ASSERT_EQ(mixed.cookies.size(), 1u);
    EXPECT_EQ(mixed.cookies[0].name, "good");
    EXPECT_EQ(mixed.unreadable, 1);
}

TEST(NetscapeFile, ALineForAPublicSuffixIsNamedByItsNumberAndNotKept) {
    const NetscapeFile file = parse_netscape_cookies(
        "# Netscape HTTP Cookie File\n"
        ".com\tTRUE\t/\tFALSE\t0\tdid\tevery-site\n"
        "user.github.io\tFALSE\t/\tFALSE\t0\tsite\t1\n"
        "\n"
        "#HttpOnly_.CO.UK\tTRUE\t/\tFALSE\t0\tuk\tevery-site\n"
        "github.io\tFALSE\t/\tFALSE\t0\tgh\tevery-site\n"
        "garbage\n");
    ASSERT_EQ(file.cookies.size(), 1u);
    EXPECT_EQ(file.cookies[0].name, "site");
    EXPECT_EQ(file.unreadable, 1);
    ASSERT_EQ(file.public_suffix.size(), 3u);
    EXPECT_EQ(file.public_suffix[0].line, 2);
    EXPECT_EQ(file.public_suffix[0].domain, "com");
    EXPECT_EQ(file.public_suffix[1].line, 5);
    EXPECT_EQ(file.public_suffix[1].domain, "co.uk");
    EXPECT_EQ(file.public_suffix[2].line, 6);
}

}  // namespace
