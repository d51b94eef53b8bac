/*
 * Checks which cookies a request gets, in which order, and how they end up in its header list.
 * Three tables drive most of it: one runs a single cookie against an address, one compares
 * request_target with the host and path expected of libcurl, and one holds refusal_of to its
 * verdicts. The remaining tests cover what needs several cookies or headers at once: order, the
 * cap, header replacement and refused cookies in a jar. A fixed present time keeps the expiry
 * cases independent of the clock.
 */
#include "cookies/cookie_jar.h"

#include <gtest/gtest.h>

namespace {

// Passed wherever a present time is needed, so that NOW - 1, NOW and NOW + 1 test the exact second
// at which a cookie expires.
constexpr std::int64_t NOW = 1'800'000'000;

// Name and value stay at "n" and "v", which refusal_of accepts, so a case turns on its domain,
// path, scheme and expiry alone.
Cookie cookie(std::string domain, bool host_only, std::string path = "/", bool secure = false, std::int64_t expiry = 0) {
    return Cookie{std::move(domain), host_only, std::move(path), secure, expiry, "n", "v"};
}

// One cookie against one address. `what` also becomes the test's name, so it has to stay unique
// within the table.
struct MatchCase {
    const char* what;
    Cookie cookie;
    const char* url;
    bool sent;
};

class CookieMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(CookieMatch, FollowsTheUsualRules) {
    const MatchCase& c = GetParam();
    const CookieJar jar{c.cookie};
    const auto target = request_target(c.url);
    // A fatal check, because the next line dereferences the target.
    ASSERT_TRUE(target) << c.url;
    // The jar holds one cookie, so the size of the choice is the yes or no of the case.
    EXPECT_EQ(cookies_for(jar, *target, NOW).size(), c.sent ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CookieMatch,
    testing::Values(
        MatchCase{"host-only on its host", cookie("www.kuaishou.com", true), "https://www.kuaishou.com/graphql", true},
        MatchCase{"host-only on a sub-domain", cookie("kuaishou.com", true), "https://www.kuaishou.com/graphql", false},
        MatchCase{"host-only on its parent", cookie("www.kuaishou.com", true), "https://kuaishou.com/", false},
        MatchCase{"domain on the bare domain", cookie("kuaishou.com", false), "https://kuaishou.com/", true},
        MatchCase{"domain on a sub-domain", cookie("kuaishou.com", false), "https://www.kuaishou.com/graphql", true},
        MatchCase{"domain on a deeper sub-domain", cookie("kuaishou.com", false), "https://a.b.kuaishou.com/", true},
        MatchCase{"host names compare without case", cookie("kuaishou.com", false), "https://WWW.Kuaishou.COM/", true},
        MatchCase{"a CDN host that only ends alike", cookie("kuaishou.com", false), "https://v2.kuaishoucdn.com/x.mp4", false},
        MatchCase{"a host that ends in the domain's text", cookie("kuaishou.com", false), "https://notkuaishou.com/", false},
        MatchCase{"a video host elsewhere", cookie("kuaishou.com", false), "https://v1.kwaicdn.com/x.mp4", false},
        MatchCase{"domain cookie for an IP's tail", cookie("0.0.1", false), "http://127.0.0.1:8080/feed", false},
        MatchCase{"an IP's own cookie", cookie("127.0.0.1", true), "http://127.0.0.1:8080/feed", true},
        MatchCase{"an IP's own domain cookie", cookie("127.0.0.1", false), "http://127.0.0.1/feed", true},
        MatchCase{"IPv6 literal", cookie("::1", true), "http://[::1]:9000/feed", true},
        MatchCase{"path equal", cookie("k.com", true, "/rest"), "https://k.com/rest", true},
        MatchCase{"path below", cookie("k.com", true, "/rest"), "https://k.com/rest/wd/feed?x=1", true},
        MatchCase{"path prefix without a slash", cookie("k.com", true, "/rest"), "https://k.com/restless", false},
        MatchCase{"path ending in a slash", cookie("k.com", true, "/rest/"), "https://k.com/rest/feed", true},
        MatchCase{"path above", cookie("k.com", true, "/rest/wd"), "https://k.com/rest", false},
        MatchCase{"no path in the address", cookie("k.com", true, "/"), "https://k.com", true},
        MatchCase{"query is not the path", cookie("k.com", true, "/a"), "https://k.com?/a", false},
        MatchCase{"secure over https", cookie("k.com", true, "/", true), "https://k.com/", true},
        MatchCase{"secure over http", cookie("k.com", true, "/", true), "http://k.com/", false},
        MatchCase{"expired", cookie("k.com", true, "/", false, NOW - 1), "https://k.com/", false},
        MatchCase{"expiring this very second", cookie("k.com", true, "/", false, NOW), "https://k.com/", false},
        MatchCase{"not yet expired", cookie("k.com", true, "/", false, NOW + 1), "https://k.com/", true},
        MatchCase{"session cookie", cookie("k.com", true, "/", false, 0), "https://k.com/", true},
        MatchCase{"user and port in the address", cookie("k.com", true), "https://me:pw@k.com:8443/x", true}),
    [](const testing::TestParamInfo<MatchCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, so each other
        // character becomes an underscore: "an IP's own cookie" turns into an_IP_s_own_cookie. Two
        // descriptions that differ only in punctuation would therefore clash.
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// nullopt covers both an address that cannot be taken apart and one with another scheme;
// with_cookies then sends no Cookie header.
TEST(CookieJar, OnlyHttpAddressesAreTargets) {
    EXPECT_FALSE(request_target("file:///etc/passwd"));
    // An address without a scheme is not completed to http.
    EXPECT_FALSE(request_target("k.com/feed"));
    EXPECT_FALSE(request_target("https://"));
    // libcurl reads extra slashes as nothing: this request goes to the host "feed".
    EXPECT_EQ(request_target("https:///feed")->host, "feed");
    // request_target compares the scheme with lower-case text, so this holds only while url_parts
    // hands it back in lower case.
    EXPECT_TRUE(request_target("HTTPS://k.com/feed")->https);
}

// The path lengths are 1, 8, 5 and 1, which puts b before c; a and d tie and keep the order in
// which the jar has them.
TEST(CookieJar, LongerPathsGoFirstThenTheJarsOrder) {
    CookieJar jar;
    for (auto [name, path] : {std::pair{"a", "/"}, {"b", "/rest/wd"}, {"c", "/rest"}, {"d", "/"}})
        jar.push_back(Cookie{"k.com", true, path, false, 0, name, std::string(name) + "1"});
    // This path lies at or below all four cookie paths, so none is filtered out and only the order
    // is under test.
    const auto target = request_target("https://k.com/rest/wd/feed");
    EXPECT_EQ(cookie_header_value(cookies_for(jar, *target, NOW)), "b=b1; c=c1; a=a1; d=d1");
}

// All 200 cookies tie on path length, so the stable sort leaves them alone and the cut takes c150
// to c199 off the end.
TEST(CookieJar, AtMost150GoWithOneRequest) {
    CookieJar jar;
    for (int k = 0; k < 200; ++k) jar.push_back(Cookie{"k.com", true, "/", false, 0, "c" + std::to_string(k), "v"});
    // The temporary target lives until the end of this statement, which is enough: the result
    // points into the jar, not into the target.
    const auto chosen = cookies_for(jar, *request_target("https://k.com/"), NOW);
    ASSERT_EQ(chosen.size(), MAX_COOKIES_PER_REQUEST);
    EXPECT_EQ(chosen.front()->name, "c0");
    EXPECT_EQ(chosen.back()->name, "c149");
}

// Two configured Cookie headers, spelled differently, have to give way to a single new one.
TEST(CookieJar, TheJarReplacesTheConfiguredCookieHeaderInItsPlace) {
    const CookieJar jar{Cookie{"k.com", false, "/", false, 0, "did", "fresh"}, Cookie{"other.com", false, "/", false, 0, "x", "y"}};
    const std::vector<http::Header> configured{{"User-Agent", "UA"}, {"cookie", "did=stale"}, {"Referer", "r"},
                                               {"Cookie", "second=stale"}};
    // Erasing index 1 moves Referer there, and the second Cookie header then goes from index 2.
    // The new header is inserted at the remembered index 1, which leaves three headers with
    // Referer last.
    const auto sent = with_cookies(configured, jar, "https://www.k.com/feed", NOW);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].name, "User-Agent");
    EXPECT_EQ(sent[1].name, "Cookie");
    EXPECT_EQ(sent[1].value, "did=fresh");
    EXPECT_EQ(sent[2].name, "Referer");

    // Appended when nothing was configured; left out when nothing applies (never an empty one).
    const auto appended = with_cookies({{"User-Agent", "UA"}}, jar, "https://k.com/", NOW);
    ASSERT_EQ(appended.size(), 2u);
    EXPECT_EQ(appended[1].value, "did=fresh");
    // No cookie applies here, yet the configured ones are still removed: four headers become two.
    const auto none = with_cookies(configured, jar, "https://elsewhere.net/feed", NOW);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].name, "User-Agent");
    EXPECT_EQ(none[1].name, "Referer");
}

// Addresses that a reader of its own would take apart differently from libcurl, which makes
// the request: the cookies must be chosen for the host and path the request really goes to.
struct TargetCase {
    const char* what;
    const char* url;
    bool https;
    const char* host;
    const char* path;
};

class RequestTargetOf : public testing::TestWithParam<TargetCase> {};

TEST_P(RequestTargetOf, IsWhereLibcurlSendsTheRequest) {
    const TargetCase& c = GetParam();
    const auto target = request_target(c.url);
    ASSERT_TRUE(target) << c.url;
    EXPECT_EQ(target->https, c.https);
    EXPECT_EQ(target->host, c.host);
    EXPECT_EQ(target->path, c.path);
}

// 0x7f000001 and 2130706433 are the same number, 127 * 2^24 + 1. In 0177.1 the first part is octal
// for 127 and the last fills the remaining three bytes. %6B is the letter k. In the dot segment
// case the two ".." take back b and a, and "." adds nothing, which leaves /rest/feed.
INSTANTIATE_TEST_SUITE_P(
    Addresses, RequestTargetOf,
    testing::Values(TargetCase{"hexadecimal IPv4", "http://0x7f000001/feed", false, "127.0.0.1", "/feed"},
                    TargetCase{"one decimal number", "http://2130706433:8080/feed", false, "127.0.0.1", "/feed"},
                    TargetCase{"octal and short forms", "http://0177.1/feed", false, "127.0.0.1", "/feed"},
                    TargetCase{"percent-encoded host", "https://%6B.com/rest", true, "k.com", "/rest"},
                    TargetCase{"host in upper case", "HTTPS://WWW.K.COM", true, "www.k.com", "/"},
                    TargetCase{"dot segments", "https://k.com/a/b/../../rest/./feed?x=1#y", true, "k.com", "/rest/feed"},
                    TargetCase{"IPv6 literal", "https://[::1]:8443/p", true, "::1", "/p"},
                    TargetCase{"query without a path", "http://k.com?a=/x", false, "k.com", "/"}),
    [](const testing::TestParamInfo<TargetCase>& info) {
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Follows the odd spellings through to the header text, where a host compared as written would
// find no cookie.
TEST(CookieJar, ACookieForTheHostGoesWhereverTheAddressSpellsIt) {
    // Both cookies are host-only, so each address must pick exactly one of them.
    const CookieJar jar{Cookie{"127.0.0.1", true, "/", false, 0, "did", "local"}, Cookie{"k.com", true, "/", false, 0, "k", "v"}};
    for (const char* url : {"http://0x7f000001/feed", "http://2130706433/feed", "http://127.0.0.1/feed"})
        EXPECT_EQ(cookie_header_value(cookies_for(jar, *request_target(url), NOW)), "did=local") << url;
    EXPECT_EQ(cookie_header_value(cookies_for(jar, *request_target("https://%6b.com/"), NOW)), "k=v");
}

// The one rule for what any source's cookie must be to be sent.
struct RefusalCase {
    const char* what;
    Cookie cookie;
    CookieRefusal refusal;
};

class RefusalOf : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalOf, IsTheOneRule) { EXPECT_EQ(refusal_of(GetParam().cookie), GetParam().refusal); }

// Unlike cookie() above, this defaults to a domain cookie and lets a case set name and value, the
// fields that refusal_of inspects besides domain and path.
Cookie with(std::string domain, bool host_only = false, std::string path = "/", std::string name = "n", std::string value = "v") {
    return Cookie{std::move(domain), host_only, std::move(path), false, 0, std::move(name), std::move(value)};
}

// A suffix is refused only as the whole domain: github.io is, user.github.io is not. Being
// host-only does not help "com". A value may hold "=" and spaces, while a name may not, since "="
// ends it. Tab and line breaks fall under the limit of 0x20; DEL lies above it and needs its own
// check.
INSTANTIATE_TEST_SUITE_P(
    Cookies, RefusalOf,
    testing::Values(RefusalCase{"plain", with("kuaishou.com"), CookieRefusal::None},
                    RefusalCase{"value with = and space", with("k.com", true, "/", "n", "a=b c"), CookieRefusal::None},
                    RefusalCase{"a site on a shared domain", with("user.github.io"), CookieRefusal::None},
                    RefusalCase{"an IP address", with("127.0.0.1", true), CookieRefusal::None},
                    RefusalCase{"top-level domain", with("com"), CookieRefusal::PublicSuffix},
                    RefusalCase{"top-level domain, host only", with("com", true), CookieRefusal::PublicSuffix},
                    RefusalCase{"registry's second level", with("com.cn"), CookieRefusal::PublicSuffix},
                    RefusalCase{"registry's second level (uk)", with("co.uk"), CookieRefusal::PublicSuffix},
                    RefusalCase{"hosting platform", with("github.io"), CookieRefusal::PublicSuffix},
                    RefusalCase{"empty domain", with(""), CookieRefusal::Malformed},
                    RefusalCase{"domain with a dot left in front", with(".k.com"), CookieRefusal::Malformed},
                    RefusalCase{"domain with a semicolon", with("k.com;x"), CookieRefusal::Malformed},
                    RefusalCase{"domain with a space", with("k .com"), CookieRefusal::Malformed},
                    RefusalCase{"domain with a slash", with("k.com/x"), CookieRefusal::Malformed},
                    RefusalCase{"path without slash", with("k.com", false, "rest"), CookieRefusal::Malformed},
                    RefusalCase{"path with a semicolon", with("k.com", false, "/a;b"), CookieRefusal::Malformed},
                    RefusalCase{"empty name", with("k.com", false, "/", ""), CookieRefusal::Malformed},
                    RefusalCase{"name with =", with("k.com", false, "/", "a=b"), CookieRefusal::Malformed},
                    RefusalCase{"name with a space", with("k.com", false, "/", "a b"), CookieRefusal::Malformed},
                    RefusalCase{"value with a semicolon", with("k.com", false, "/", "n", "a;b"), CookieRefusal::Malformed},
                    RefusalCase{"value with a line break", with("k.com", false, "/", "n", "a\r\nX: y"), CookieRefusal::Malformed},
                    RefusalCase{"value with DEL", with("k.com", false, "/", "n", "a\x7f"), CookieRefusal::Malformed},
                    RefusalCase{"name with a tab", with("k.com", false, "/", "a\tb"), CookieRefusal::Malformed}),
    [](const testing::TestParamInfo<RefusalCase>& info) {
        // Same naming rule as above: "name with =" becomes name_with__.
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(CookieJar, ARefusedCookieInTheJarIsNeverChosen) {
    const CookieJar jar{with("com"), with("k.com", false, "/", "bad", "a\nb"), with("k.com", false, "/", "good", "1")};
    EXPECT_EQ(cookie_header_value(cookies_for(jar, *request_target("https://www.k.com/"), NOW)), "good=1");
}

}  // namespace
