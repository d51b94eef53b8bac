#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

// The answers of automatic proxy configuration (auto-detection, an auto-config script), kept
// for a while, without the system's API (so that every system can test them). A look-up may
// take long (a search for a script on the network that nobody answers), so none is made while
// a lock is held: each runs on a thread of its own, requests for other addresses go on
// meanwhile, and a request that waits for one ends its wait when it is asked to stop.
namespace http {

struct AutomaticAnswer {
    enum class Kind {
        Proxy,     // `list` names the proxies for the address, `bypass` what they exempt
        Direct,    // the configuration says: no proxy for this address
        NoAnswer,  // the configuration could not be had (no script found, none downloaded)
    };
    Kind kind = Kind::NoAnswer;
    std::string list, bypass;
};

class AutomaticProxyCache {
public:
    using Clock = std::chrono::steady_clock;
    // Asks one way of automatic configuration (`way`: empty for auto-detection, else the
    // script's address) about `url`. Called on a thread of its own, with no lock held.
    using Lookup = std::function<AutomaticAnswer(const std::string& way, const std::string& url)>;

    // A way that could not answer is not asked again for this long: every request would
    // otherwise wait for the same search. Then it is asked again, as the network may have
    // come back.
    static constexpr std::chrono::minutes FAILURE_PAUSE{5};
    // How long an answer for an address stands (the configuration or the network may change
    // under a window that stays open for days).
    static constexpr std::chrono::minutes ANSWER_LIFETIME{30};

    explicit AutomaticProxyCache(Lookup lookup, std::function<Clock::time_point()> now = Clock::now);

    // The answer of `way` for `url`, kept per way and per `origin` (scheme, host and port of
    // `url`): at most one look-up at a time for each, whose answer every request for the same
    // origin shares. NoAnswer at once while the way's last failure is recent. nullopt when
    // `stop` was requested before the answer came.
    [[nodiscard]] std::optional<AutomaticAnswer> answer(const std::string& way, const std::string& origin,
                                                        const std::string& url, std::stop_token stop);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;  // also held by every look-up still running
};

}  // namespace http
