#include "cookies/cookie_jar.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t NOW = 1'800'000'000;

Cookie cookie(std::string domain, bool host_only, std::string path = "/", bool secure = false, std::int64_t expiry = 0) {
    return Cookie{std::move(domain), host_only, std::move(path), secure, expiry, "n", "v"};
}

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
    ASSERT_TRUE(target) << c.url;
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
        std::string name;
        for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(CookieJar, OnlyHttpAddressesAreTargets) {
    EXPECT_FALSE(request_target("file:///etc/passwd"));
    EXPECT_FALSE(request_target("k.com/feed"));
    EXPECT_FALSE(request_target("https:///feed"));
    EXPECT_TRUE(request_target("HTTPS://k.com/feed")->https);
}

TEST(CookieJar, LongerPathsGoFirstThenTheJarsOrder) {
    CookieJar jar;
    for (auto [name, path] : {std::pair{"a", "/"}, {"b", "/rest/wd"}, {"c", "/rest"}, {"d", "/"}})
        jar.push_back(Cookie{"k.com", true, path, false, 0, name, std::string(name) + "1"});
    const auto target = request_target("https://k.com/rest/wd/feed");
    EXPECT_EQ(cookie_header_value(cookies_for(jar, *target, NOW)), "b=b1; c=c1; a=a1; d=d1");
}

TEST(CookieJar, AtMost150GoWithOneRequest) {
    CookieJar jar;
    for (int k = 0; k < 200; ++k) jar.push_back(Cookie{"k.com", true, "/", false, 0, "c" + std::to_string(k), "v"});
    const auto chosen = cookies_for(jar, *request_target("https://k.com/"), NOW);
    ASSERT_EQ(chosen.size(), MAX_COOKIES_PER_REQUEST);
    EXPECT_EQ(chosen.front()->name, "c0");
    EXPECT_EQ(chosen.back()->name, "c149");
}

TEST(CookieJar, TheJarReplacesTheConfiguredCookieHeaderInItsPlace) {
    const CookieJar jar{Cookie{"k.com", false, "/", false, 0, "did", "fresh"}, Cookie{"other.com", false, "/", false, 0, "x", "y"}};
    const std::vector<http::Header> configured{{"User-Agent", "UA"}, {"cookie", "did=stale"}, {"Referer", "r"},
                                               {"Cookie", "second=stale"}};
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
    const auto none = with_cookies(configured, jar, "https://elsewhere.net/feed", NOW);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[0].name, "User-Agent");
    EXPECT_EQ(none[1].name, "Referer");
}

}  // namespace
