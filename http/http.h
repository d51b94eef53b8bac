#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The one place that talks HTTP. Every request stands alone (no cookie engine: a cookie a
// server sets is never sent back), verifies TLS certificates, follows the usual proxy
// variables, and is bounded by `timeout_seconds` for connecting and for each wait for more
// data; a whole transfer only when the caller sets a deadline.
namespace http {

struct Header {
    std::string name;
    std::string value;  // the bytes sent on the wire
};

enum class Method { Get, Post, Head };

struct Request {
    Method method = Method::Get;
    std::string url;
    std::vector<Header> headers;  // sent as given; nothing else but connection handling
    std::string body;             // for Post
    double timeout_seconds = 0;   // must be > 0
    bool follow_redirects = true; // at most 30 in a row
    // Offer compression (feed), or offer none (videos). Either way a body that arrives with a
    // content encoding all the same is decoded before it reaches the handlers.
    bool decode_content = false;
    std::stop_token stop;         // a stop request ends the transfer within about a second
    // Greater than 0: the whole transfer, connecting included, fails after this many seconds
    // however steadily the bytes arrive (a failure that may pass, like a time-out).
    double deadline_seconds = 0;
};

struct ResponseHead {
    long status = 0;
    std::vector<Header> headers;  // of the final response only
    std::string proxy;            // the proxy it came through, as lines show it; empty: direct

    // Every value of a header, in order; names compare without regard to case.
    std::vector<std::string> values(std::string_view name) const;
};

struct Response {
    ResponseHead head;
    std::string body;
};

// Why a request failed, as far as trying again is concerned.
enum class FailureKind {
    Other,     // a refused setting, a bad address, a handler's verdict: the same again
    Network,   // no connection, a reset, a time-out: may pass
    Stopped,   // the caller asked the transfer to stop
};

struct Failure {
    std::string text;  // short and human, for the log line
    FailureKind kind = FailureKind::Other;
    long status = 0;          // the final response's status, when one arrived
    std::string retry_after{};  // its Retry-After header, when it had one
};

// Sets libcurl up for the whole process. Called once by the program before any thread starts;
// a Client calls it too, so that tests need not.
void init_library();

// The libcurl the program runs with and its TLS library, e.g. "libcurl 7.88.1 (OpenSSL/3.0.15)",
// as a bug report needs it.
[[nodiscard]] std::string library_version();

// The failure text for a response whose status (400 to 599) fails the request: "HTTP状态码 502",
// naming the proxy it came through as every other failure does (a proxy answers with statuses
// of its own).
[[nodiscard]] std::string status_failure_text(const ResponseHead& head);

// Reads Content-Length from a response: nullopt when absent. A value that is not a plain
// run of digits, carries a sign, overflows, or repeats with different values is a failure.
[[nodiscard]] std::variant<std::optional<std::uint64_t>, Failure> content_length(const ResponseHead& head);

// Reads Content-Range: "bytes FIRST-LAST/LENGTH", "bytes FIRST-LAST/*" or "bytes */LENGTH".
// nullopt when absent, repeated or malformed (including a range that ends at or past its
// own complete length).
struct ContentRange {
    struct Bytes {
        std::uint64_t first = 0, last = 0;  // inclusive
    };
    std::optional<Bytes> range;                  // absent in "bytes */LENGTH"
    std::optional<std::uint64_t> complete_length;  // absent when "*"
};
[[nodiscard]] std::optional<ContentRange> content_range(const ResponseHead& head);

// Called once the final response's status and headers are known, before any body byte;
// return an error text to stop the transfer.
using HeadHandler = std::function<std::optional<std::string>(const ResponseHead&)>;
// Called for each run of body bytes as it arrives; return an error text to stop.
using BodyHandler = std::function<std::optional<std::string>(std::string_view)>;

// One client per crawl: its requests reuse open connections to the same host.
// Not for use by several threads at once.
class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends the request and collects a body of at most `max_body` bytes.
    [[nodiscard]] std::variant<Response, Failure> fetch(const Request& request, std::size_t max_body);

    // Sends the request and streams the body to the handlers. nullopt when the whole body
    // arrived; a failure when the transfer failed, a handler stopped it, or the body ended
    // before its announced end.
    [[nodiscard]] std::optional<Failure> stream(const Request& request, const HeadHandler& on_head,
                                                const BodyHandler& on_body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace http
