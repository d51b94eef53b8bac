#include "cookies/cookie_paste.h"

#include <gtest/gtest.h>

#include "cookies/cookie_json.h"
#include "cookies/netscape_file.h"

namespace {

constexpr std::int64_t NOW = 1'780'000'000;  // 2026-05-28
const std::string FEED = "https://www.kuaishou.com/rest/v/profile/feed";

struct PasteCase {
    const char* name;
    std::string text;
    PasteFormat format;
    // "domain|host_only|path|secure|expiry|name" of each cookie recognised, in order
    std::vector<std::string> cookies;
    std::string header = {};
    int unreadable = 0;
};

std::string shape(const Cookie& c) {
    return c.domain + "|" + (c.host_only ? "host" : "domain") + "|" + c.path + "|" + (c.secure ? "secure" : "any") + "|" +
           std::to_string(c.expiry) + "|" + c.name + "=" + c.value;
}

const std::string EXTENSION_JSON = R"([
  {"domain": ".kuaishou.com", "expirationDate": 1781000000.25, "hostOnly": false, "httpOnly": false,
   "name": "did", "path": "/", "sameSite": "unspecified", "secure": true, "session": false,
   "storeId": "0", "value": "web_1", "id": 1},
  {"domain": "www.kuaishou.com", "hostOnly": true, "httpOnly": true, "name": "userId", "path": "/",
   "sameSite": "no_restriction", "secure": false, "session": true, "storeId": "0", "value": "42", "id": 2},
  {"domain": "www.kuaishou.com", "name": "bad\tname", "value": "x"}
])";

const std::string STORAGE_STATE_JSON = R"({"cookies": [
  {"name": "did", "value": "web_2", "domain": ".kuaishou.com", "path": "/", "expires": 1781000000,
   "httpOnly": false, "secure": true, "sameSite": "Lax"},
  {"name": "kpn", "value": "KUAISHOU", "domain": "www.kuaishou.com", "path": "/rest", "expires": -1,
   "httpOnly": true, "secure": false, "sameSite": "None"}
], "origins": []})";

std::vector<PasteCase> cases() {
    return {
        {"HeaderValue", "did=web_1; userId=42;kpn=KUAISHOU", PasteFormat::Header,
         {"|host|/|any|0|did=web_1", "|host|/|any|0|userId=42", "|host|/|any|0|kpn=KUAISHOU"},
         "did=web_1; userId=42;kpn=KUAISHOU"},
        {"HeaderWithName", "  Cookie: did=web_1; userId=42\r\n", PasteFormat::Header,
         {"|host|/|any|0|did=web_1", "|host|/|any|0|userId=42"}, "did=web_1; userId=42"},
        {"HeaderNameAnyCase", "cookie:did=a=b", PasteFormat::Header, {"|host|/|any|0|did=a=b"}, "did=a=b"},
        {"Netscape",
         "# Netscape HTTP Cookie File\r\n.kuaishou.com\tTRUE\t/\tTRUE\t1781000000\tdid\tweb_1\r\n"
         "#HttpOnly_www.kuaishou.com\tFALSE\t/\tFALSE\t0\tuserId\t42\r\nnot a cookie line\r\n",
         PasteFormat::Netscape,
         {"kuaishou.com|domain|/|secure|1781000000|did=web_1", "www.kuaishou.com|host|/|any|0|userId=42"}, "", 1},
        {"NetscapeWithoutTitle", "www.kuaishou.com\tFALSE\t/\tFALSE\t0\tuserId\t42", PasteFormat::Netscape,
         {"www.kuaishou.com|host|/|any|0|userId=42"}},
        {"ExtensionJson", EXTENSION_JSON, PasteFormat::Json,
         {"kuaishou.com|domain|/|secure|1781000000|did=web_1", "www.kuaishou.com|host|/|any|0|userId=42"}, "", 1},
        {"StorageStateJson", STORAGE_STATE_JSON, PasteFormat::Json,
         {"kuaishou.com|domain|/|secure|1781000000|did=web_2", "www.kuaishou.com|host|/rest|any|0|kpn=KUAISHOU"}},
        {"JsonArrayOfSomethingElse", R"([1, "two", {"a": "b"}])", PasteFormat::Unknown, {}},
        {"JsonObjectOfSomethingElse", R"({"did": "web_1"})", PasteFormat::Unknown, {}},
        {"BrokenJson", R"([{"name": "did", "value": )", PasteFormat::Unknown, {}},
        {"Empty", " \r\n\t ", PasteFormat::Empty, {}},
        {"BinaryJunk", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR=\x01", 18), PasteFormat::Unknown, {}},
        {"PlainWords", "hello world", PasteFormat::Unknown, {}},
        {"TwoLinesOfHeaders", "a=1\nb=2", PasteFormat::Unknown, {}},
    };
}

class PasteTable : public testing::TestWithParam<PasteCase> {};

TEST_P(PasteTable, RecognisesFormatAndCookies) {
    const PasteCase& c = GetParam();
    const PastedCookies got = recognise_pasted_cookies(c.text);
    EXPECT_EQ(got.format, c.format);
    std::vector<std::string> shapes;
    for (const Cookie& cookie : got.cookies) shapes.push_back(shape(cookie));
    EXPECT_EQ(shapes, c.cookies);
    EXPECT_EQ(got.header, c.header);
    EXPECT_EQ(got.unreadable, c.unreadable);
}

INSTANTIATE_TEST_SUITE_P(Clipboard, PasteTable, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<PasteCase>& i) { return std::string(i.param.name); });

TEST(PasteSummary, NamesFormatCountsAndEarliestExpiryButNoValue) {
    const std::string other = "other.example\tFALSE\t/\tFALSE\t1780000500\tsid\tSECRET_OTHER\n";
    const PastedCookies netscape = recognise_pasted_cookies(
        ".kuaishou.com\tTRUE\t/\tTRUE\t1781000000\tdid\tSECRET_1\n"
        "www.kuaishou.com\tFALSE\t/\tFALSE\t1779990000\told\tSECRET_2\n" + other);
    const std::string line = pasted_cookies_summary(netscape, FEED, NOW);
    EXPECT_EQ(line.rfind("识别为 cookies.txt（Netscape 格式）：3 个 Cookie，其中 2 个适用于 www.kuaishou.com，最早 ", 0), 0u) << line;
    EXPECT_NE(line.find("（1 个已过期）"), std::string::npos) << line;
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;

    EXPECT_EQ(pasted_cookies_summary(recognise_pasted_cookies("Cookie: a=SECRET; b=SECRET"), FEED, NOW),
              "识别为 Cookie 请求头：2 个 Cookie，都会发送给 www.kuaishou.com，没有过期时间");
    EXPECT_EQ(pasted_cookies_summary(recognise_pasted_cookies(EXTENSION_JSON), FEED, NOW),
              "识别为 浏览器扩展导出的 JSON：2 个 Cookie，其中 2 个适用于 www.kuaishou.com，最早 " +
                  cookie_date_text(1781000000, NOW) + "过期，1 项无法识别");
    EXPECT_EQ(pasted_cookies_summary(recognise_pasted_cookies("\x01\x02"), FEED, NOW).rfind("无法识别：", 0), 0u);
}

TEST(CookieDate, MonthAndDayWithTheYearOnlyWhenItDiffers) {
    // Noon UTC: the same calendar day in every time zone from UTC-11 to UTC+11.
    constexpr std::int64_t NOON_DEC_20_2026 = 1797768000;
    EXPECT_EQ(cookie_date_text(NOON_DEC_20_2026, NOON_DEC_20_2026 - 86400 * 30), "12 月 20 日");
    EXPECT_EQ(cookie_date_text(NOON_DEC_20_2026 + 86400 * 14, NOON_DEC_20_2026), "2027 年 1 月 3 日");
}

// What is written for a pasted export reads back as the same cookies.
TEST(NetscapeText, ReadsBackAsTheSameCookies) {
    const PastedCookies pasted = recognise_pasted_cookies(STORAGE_STATE_JSON);
    const NetscapeFile back = parse_netscape_cookies(netscape_text(pasted.cookies));
    ASSERT_EQ(back.cookies.size(), pasted.cookies.size());
    EXPECT_EQ(back.unreadable, 0);
    for (size_t i = 0; i < back.cookies.size(); ++i) EXPECT_EQ(shape(back.cookies[i]), shape(pasted.cookies[i]));
}

TEST(JsonCookies, ExpiryForms) {
    const auto got = parse_json_cookies(R"([
      {"name": "a", "value": "1", "domain": "h", "expirationDate": 5.999},
      {"name": "b", "value": "2", "domain": "h", "expirationDate": 5, "session": true},
      {"name": "c", "value": "3", "domain": "h", "expirationDate": "soon"},
      {"name": "d", "value": "4", "domain": "h", "expirationDate": 1e300},
      {"name": "e", "value": 5, "domain": "h"},
      {"name": "f", "value": "6"}
    ])");
    ASSERT_TRUE(got);
    ASSERT_EQ(got->cookies.size(), 3u);
    EXPECT_EQ(got->cookies[0].expiry, 5);
    EXPECT_EQ(got->cookies[1].expiry, 0);
    EXPECT_EQ(got->cookies[2].expiry, INT64_MAX);
    EXPECT_EQ(got->unreadable, 3);
}

}  // namespace
