// Automatic proxy configuration's answers as the requests share them: one look-up per way and
// origin, none waiting behind another's, a wait that a stop ends, a failure that passes.

#include "http/automatic_proxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>

namespace {

using http::AutomaticAnswer;
using http::AutomaticProxyCache;
using Kind = AutomaticAnswer::Kind;
using namespace std::chrono_literals;

// Generous: only a look-up held up by another would take this long.
constexpr auto HANG = 30s;

// A stand-in for the system's look-up: answers from a table, counts the questions, and holds
// the ones for a host in `held` until they are let go.
class FakeLookup {
public:
    std::map<std::string, AutomaticAnswer> answers;  // by url; NoAnswer when absent

    AutomaticProxyCache::Lookup lookup() {
        return [this](const std::string& way, const std::string& url) {
            std::unique_lock lock(mutex_);
            ++asked_[way + " " + url];
            ++started_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return held_ != url; });
            const auto found = answers.find(url);
            return found == answers.end() ? AutomaticAnswer{} : found->second;
        };
    }
    void hold(const std::string& url) {
        std::lock_guard lock(mutex_);
        held_ = url;
    }
    void let_go() {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        changed_.notify_all();
    }
    bool wait_started(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, HANG, [&] { return started_ >= count; });
    }
    int asked(const std::string& way, const std::string& url) {
        std::lock_guard lock(mutex_);
        return asked_[way + " " + url];
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string held_;
    std::map<std::string, int> asked_;
    int started_ = 0;
};

// A clock that moves only when told.
struct FakeClock {
    std::atomic<AutomaticProxyCache::Clock::duration> since{};
    std::function<AutomaticProxyCache::Clock::time_point()> now() {
        return [this] { return AutomaticProxyCache::Clock::time_point{} + since.load(); };
    }
    void advance(AutomaticProxyCache::Clock::duration by) { since = since.load() + by; }
};

const AutomaticAnswer VIA_PROXY{Kind::Proxy, "127.0.0.1:3128", ""};
const AutomaticAnswer DIRECT{Kind::Direct, "", ""};

std::string kind_of(const std::optional<AutomaticAnswer>& answer) {
    if (!answer) return "stopped";
    switch (answer->kind) {
        case Kind::Proxy: return "proxy " + answer->list;
        case Kind::Direct: return "direct";
        case Kind::NoAnswer: return "no answer";
    }
    return "?";
}

TEST(AutomaticProxy, OneLookUpPerWayAndOrigin) {
    FakeLookup fake;
    fake.answers = {{"https://a.example/feed", VIA_PROXY}, {"https://b.example/v.mp4", DIRECT}};
    AutomaticProxyCache cache(fake.lookup());
    EXPECT_EQ(kind_of(cache.answer("", "https://a.example:443", "https://a.example/feed", {})), "proxy 127.0.0.1:3128");
    // Another address of the same origin takes the answer already had.
    EXPECT_EQ(kind_of(cache.answer("", "https://a.example:443", "https://a.example/other", {})), "proxy 127.0.0.1:3128");
    EXPECT_EQ(fake.asked("", "https://a.example/other"), 0);
    EXPECT_EQ(kind_of(cache.answer("", "https://b.example:443", "https://b.example/v.mp4", {})), "direct");
    // The script is another way, asked on its own.
    EXPECT_EQ(kind_of(cache.answer("http://pac/p.pac", "https://a.example:443", "https://a.example/feed", {})),
              "proxy 127.0.0.1:3128");
    EXPECT_EQ(fake.asked("", "https://a.example/feed"), 1);
    EXPECT_EQ(fake.asked("http://pac/p.pac", "https://a.example/feed"), 1);
}

TEST(AutomaticProxy, ALookUpHoldsUpOnlyTheRequestsForItsOrigin) {
    FakeLookup fake;
    fake.answers = {{"https://slow.example/", VIA_PROXY}, {"https://quick.example/", DIRECT}};
    AutomaticProxyCache cache(fake.lookup());
    fake.hold("https://slow.example/");
    auto slow = std::async(std::launch::async, [&] {
        return kind_of(cache.answer("", "https://slow.example:443", "https://slow.example/", {}));
    });
    ASSERT_TRUE(fake.wait_started(1));
    // A second request for the held origin waits for the same look-up instead of starting one.
    auto same = std::async(std::launch::async, [&] {
        return kind_of(cache.answer("", "https://slow.example:443", "https://slow.example/", {}));
    });
    auto quick = std::async(std::launch::async, [&] {
        return kind_of(cache.answer("", "https://quick.example:443", "https://quick.example/", {}));
    });
    ASSERT_EQ(quick.wait_for(HANG), std::future_status::ready) << "held up by another origin's look-up";
    EXPECT_EQ(quick.get(), "direct");
    EXPECT_EQ(slow.wait_for(50ms), std::future_status::timeout);
    fake.let_go();
    ASSERT_EQ(slow.wait_for(HANG), std::future_status::ready);
    ASSERT_EQ(same.wait_for(HANG), std::future_status::ready);
    EXPECT_EQ(slow.get(), "proxy 127.0.0.1:3128");
    EXPECT_EQ(same.get(), "proxy 127.0.0.1:3128");
    EXPECT_EQ(fake.asked("", "https://slow.example/"), 1);
}

TEST(AutomaticProxy, AStopEndsTheWaitForALookUp) {
    FakeLookup fake;
    fake.answers = {{"https://slow.example/", VIA_PROXY}};
    AutomaticProxyCache cache(fake.lookup());
    fake.hold("https://slow.example/");
    std::stop_source first, second;
    auto starter = std::async(std::launch::async, [&] {
        return kind_of(cache.answer("", "https://slow.example:443", "https://slow.example/", first.get_token()));
    });
    ASSERT_TRUE(fake.wait_started(1));
    auto waiter = std::async(std::launch::async, [&] {
        return kind_of(cache.answer("", "https://slow.example:443", "https://slow.example/", second.get_token()));
    });
    // Both the request that started the look-up and one that joined it stop waiting.
    first.request_stop();
    second.request_stop();
    ASSERT_EQ(starter.wait_for(HANG), std::future_status::ready) << "a stop did not end the wait";
    ASSERT_EQ(waiter.wait_for(HANG), std::future_status::ready) << "a stop did not end the wait";
    EXPECT_EQ(starter.get(), "stopped");
    EXPECT_EQ(waiter.get(), "stopped");
    // The look-up goes on and its answer serves the next request.
    fake.let_go();
    EXPECT_EQ(kind_of(cache.answer("", "https://slow.example:443", "https://slow.example/", {})), "proxy 127.0.0.1:3128");
    EXPECT_EQ(fake.asked("", "https://slow.example/"), 1);
}

TEST(AutomaticProxy, AFailurePausesTheWayForAFewMinutesOnly) {
    FakeLookup fake;  // no answers yet: every look-up fails
    FakeClock clock;
    AutomaticProxyCache cache(fake.lookup(), clock.now());
    EXPECT_EQ(kind_of(cache.answer("", "https://a.example:443", "https://a.example/", {})), "no answer");
    // For a while the way is not asked again, for any address.
    clock.advance(AutomaticProxyCache::FAILURE_PAUSE - 1s);
    EXPECT_EQ(kind_of(cache.answer("", "https://b.example:443", "https://b.example/", {})), "no answer");
    EXPECT_EQ(fake.asked("", "https://b.example/"), 0);
    // Another way is not held to it.
    EXPECT_EQ(kind_of(cache.answer("http://pac/p.pac", "https://b.example:443", "https://b.example/", {})),
              "no answer");
    EXPECT_EQ(fake.asked("http://pac/p.pac", "https://b.example/"), 1);
    // Then the network may be back.
    fake.answers = {{"https://a.example/", VIA_PROXY}};
    clock.advance(2s);
    EXPECT_EQ(kind_of(cache.answer("", "https://a.example:443", "https://a.example/", {})), "proxy 127.0.0.1:3128");
    EXPECT_EQ(fake.asked("", "https://a.example/"), 2);
}

TEST(AutomaticProxy, AnAnswerStandsForItsLifetime) {
    FakeLookup fake;
    FakeClock clock;
    fake.answers = {{"https://a.example/", VIA_PROXY}};
    AutomaticProxyCache cache(fake.lookup(), clock.now());
    EXPECT_EQ(kind_of(cache.answer("", "https://a.example:443", "https://a.example/", {})), "proxy 127.0.0.1:3128");
    fake.answers = {{"https://a.example/", DIRECT}};
    clock.advance(AutomaticProxyCache::ANSWER_LIFETIME - 1s);
    EXPECT_EQ(kind_of(cache.answer("", "https://a.example:443", "https://a.example/", {})), "proxy 127.0.0.1:3128");
    clock.advance(2s);
    EXPECT_EQ(kind_of(cache.answer("", "https://a.example:443", "https://a.example/", {})), "direct");
    EXPECT_EQ(fake.asked("", "https://a.example/"), 2);
}

}  // namespace
