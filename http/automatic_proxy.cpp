#include "http/automatic_proxy.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace http {

struct AutomaticProxyCache::Shared {
    Lookup lookup;
    std::function<Clock::time_point()> now;

    struct Entry {
        bool pending = true;  // a look-up is running
        AutomaticAnswer answer;
        Clock::time_point expires;
    };

    // Guards the two maps only; never held across a look-up.
    std::mutex mutex;
    std::condition_variable_any changed;
    std::map<std::pair<std::string, std::string>, Entry> entries;  // by way and origin
    std::map<std::string, Clock::time_point> failed_until;        // by way

    // Runs on the look-up's own thread.
    void look_up(const std::string& way, const std::string& origin, const std::string& url) {
        AutomaticAnswer found;
        try {
            found = lookup(way, url);
        } catch (...) {
            found = AutomaticAnswer{};
        }
        {
            std::lock_guard lock(mutex);
            const auto key = std::make_pair(way, origin);
            if (found.kind == AutomaticAnswer::Kind::NoAnswer) {
                failed_until[way] = now() + FAILURE_PAUSE;
                entries.erase(key);
            } else {
                entries[key] = Entry{false, std::move(found), now() + ANSWER_LIFETIME};
            }
        }
        changed.notify_all();
    }
};

AutomaticProxyCache::AutomaticProxyCache(Lookup lookup, std::function<Clock::time_point()> now)
    : shared_(std::make_shared<Shared>()) {
    shared_->lookup = std::move(lookup);
    shared_->now = std::move(now);
}

std::optional<AutomaticAnswer> AutomaticProxyCache::answer(const std::string& way, const std::string& origin,
                                                           const std::string& url, std::stop_token stop) {
    Shared& s = *shared_;
    const auto key = std::make_pair(way, origin);
    std::unique_lock lock(s.mutex);
    for (;;) {
        const auto now = s.now();
        if (const auto failed = s.failed_until.find(way); failed != s.failed_until.end()) {
            if (now < failed->second) return AutomaticAnswer{};
            s.failed_until.erase(failed);
        }
        auto entry = s.entries.find(key);
        if (entry != s.entries.end() && !entry->second.pending && now >= entry->second.expires) {
            s.entries.erase(entry);
            entry = s.entries.end();
        }
        if (entry == s.entries.end()) {
            entry = s.entries.emplace(key, Shared::Entry{}).first;
            try {
                // The thread keeps what it uses alive: a caller that stops waiting, or the
                // cache itself, may be gone before the look-up ends.
                std::thread([shared = shared_, way, origin, url] { shared->look_up(way, origin, url); }).detach();
            } catch (const std::system_error&) {
                s.entries.erase(entry);
                return AutomaticAnswer{};
            }
        }
        if (!entry->second.pending) return entry->second.answer;
        // The entry may end (a failure) or be replaced while this waits: look again.
        const bool settled = s.changed.wait(lock, stop, [&] {
            const auto now_entry = s.entries.find(key);
            return now_entry == s.entries.end() || !now_entry->second.pending;
        });
        if (!settled) return std::nullopt;
    }
}

}  // namespace http
