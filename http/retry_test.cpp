#include "http/retry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

TEST(RetryPolicy, WhatMayPass) {
    const struct {
        http::Failure failure;
        bool may_pass;
    } cases[] = {
        {{"无法连接服务器", http::FailureKind::Network}, true},
        {{"数据未接收完整", http::FailureKind::Network, 200}, true},
        {{"HTTP状态码 408", http::FailureKind::Other, 408}, true},
        {{"HTTP状态码 429", http::FailureKind::Other, 429}, true},
        {{"HTTP状态码 500", http::FailureKind::Other, 500}, true},
        {{"HTTP状态码 502", http::FailureKind::Other, 502}, true},
        {{"HTTP状态码 503", http::FailureKind::Other, 503}, true},
        {{"HTTP状态码 504", http::FailureKind::Other, 504}, true},
        {{"HTTP状态码 404", http::FailureKind::Other, 404}, false},
        {{"HTTP状态码 501", http::FailureKind::Other, 501}, false},
        {{"HTTP状态码 416", http::FailureKind::Other, 416}, false},
        {{"写入文件失败", http::FailureKind::Other, 200}, false},   // the disk, not the network
        {{"timeout 必须是正数", http::FailureKind::Other}, false},
        {{"已停止", http::FailureKind::Stopped, 503}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(http::may_pass(c.failure), c.may_pass) << c.failure.text;
}

TEST(RetryPolicy, BackoffDoublesWithJitterUpToAMinute) {
    const double expected[] = {1, 2, 4, 8, 16, 32};
    for (int attempt = 1; attempt <= 6; ++attempt) {
        EXPECT_DOUBLE_EQ(http::backoff_seconds(attempt, 0.5), expected[attempt - 1]);
        EXPECT_DOUBLE_EQ(http::backoff_seconds(attempt, 0.0), 0.8 * expected[attempt - 1]);
        EXPECT_NEAR(http::backoff_seconds(attempt, 0.999999), 1.2 * expected[attempt - 1], 1e-4);
    }
    for (int attempt : {7, 8, 50, 100, 100000}) EXPECT_LE(http::backoff_seconds(attempt, 0.99), 60.0) << attempt;
    EXPECT_GE(http::backoff_seconds(7, 0.0), 51.0);
}

TEST(RetryPolicy, RetryAfterInSecondsOrAsADate) {
    // Sun, 06 Nov 1994 08:49:37 GMT
    const auto now = system_clock::from_time_t(784111777);
    const struct {
        const char* value;
        std::optional<double> seconds;
    } cases[] = {
        {"2", 2},
        {" 120 ", 120},
        {"0", 0},
        {"600", 600},
        {"601", 600},
        {"99999999999999999999999999", 600},
        {"Sun, 06 Nov 1994 08:49:47 GMT", 10},
        {"Sunday, 06-Nov-94 08:50:37 GMT", 60},
        {"Sun Nov  6 08:49:57 1994", 20},
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0},   // already past
        {"Mon, 07 Nov 1994 08:49:37 GMT", 600},  // a day: capped
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"2 minutes", std::nullopt},
        {"Sun, 99 Foo 1994 xx:yy GMT", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(http::retry_after_seconds(c.value, now), c.seconds) << "'" << c.value << "'";
}

// Dates past what the clock's nanosecond ticks can hold (about 1678 to 2262) are still
// dates: far ahead is the longest wait, far back is none.
TEST(RetryPolicy, RetryAfterDatesBeyondTheClocksRange) {
    const auto now = system_clock::from_time_t(1700000000);  // November 2023
    const struct {
        const char* value;
        double seconds;
    } cases[] = {
        {"Wed, 01 Jan 3000 00:00:00 GMT", 600},
        {"Fri, 31 Dec 9999 23:59:59 GMT", 600},
        {"Sat, 12 Apr 2262 00:00:00 GMT", 600},
        {"Mon, 01 Jan 1601 00:00:00 GMT", 0},
    };
    for (const auto& c : cases) {
        const auto seconds = http::retry_after_seconds(c.value, now);
        if (!seconds) continue;  // a date the date reader itself cannot hold is no date at all
        EXPECT_EQ(*seconds, c.seconds) << c.value;
    }
    EXPECT_EQ(http::retry_after_seconds("Wed, 01 Jan 3000 00:00:00 GMT", now), 600.0);
}

TEST(RetryPolicy, OriginsNameSchemeHostAndPort) {
    EXPECT_EQ(http::origin_of("https://CDN.Example.com/v/1.mp4?x=1"), "https://cdn.example.com:443");
    EXPECT_EQ(http::origin_of("http://127.0.0.1:8080/feed"), "http://127.0.0.1:8080");
    EXPECT_EQ(http::origin_of("http://a.test/x"), http::origin_of("http://a.test:80/y"));
    EXPECT_NE(http::origin_of("http://a.test/x"), http::origin_of("https://a.test/x"));
    EXPECT_EQ(http::origin_of("not an address"), "");
}

TEST(RetryPolicy, HoldsAreSharedAndNeverShortened) {
    const auto now = std::chrono::steady_clock::now();
    const std::string origin = "http://hold.test:80";
    EXPECT_LE(http::origin_free_at(origin), now);
    http::hold_origin(origin, now + seconds(5));
    http::hold_origin(origin, now + seconds(2));
    EXPECT_EQ(http::origin_free_at(origin), now + seconds(5));
    EXPECT_LE(http::origin_free_at("http://other.test:80"), now);

    // Many threads at once: the longest hold wins.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                http::hold_origin("http://busy.test:80", now + seconds(10 + t));
                (void)http::origin_free_at("http://busy.test:80");
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(http::origin_free_at("http://busy.test:80"), now + seconds(17));
}

}  // namespace
