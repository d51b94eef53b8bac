#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "http/curl_failure.h"
#include "http/http.h"
#include "http/proxy.h"
#include "util/text.h"

namespace http {

namespace {

using Clock = std::chrono::steady_clock;

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

// A wait for the server longer than this is no wait at all; the cap keeps the value in the
// range of libcurl's millisecond `long` (32 bits on Windows).
constexpr double MAX_TIMEOUT_SECONDS = 2'000'000;
// The same for a whole transfer, which keeps the deadline within the clock's range.
constexpr double MAX_DEADLINE_SECONDS = 1e9;

// Everything one transfer needs in its callbacks (libcurl's `userdata`).
struct Transfer {
    CURL* curl = nullptr;
    const HeadHandler* on_head = nullptr;
    const BodyHandler* on_body = nullptr;
    ResponseHead head;
    bool head_delivered = false;
    std::optional<std::string> stopped;  // why a handler or the stall check stopped it
    double timeout = 0;
    const std::stop_token* stop = nullptr;
    Clock::time_point last_activity = Clock::now();
    std::optional<Clock::time_point> deadline;
    double deadline_seconds = 0;
    bool connected = false;
    curl_off_t last_down = 0, last_up = 0;
    std::optional<Proxy> proxy_set;  // what CURLOPT_PROXY names, when anything
    std::optional<std::string> unusable_proxy;  // why a connection was not opened: final

    // The proxy the transfer goes through at the address it has reached (a redirect may
    // lead to a host that no_proxy exempts).
    std::optional<Proxy> proxy_now() const {
        char* url = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return std::nullopt;
        return proxy_in_effect(proxy_set, url);
    }

    std::optional<std::string> deliver_head() {
        head_delivered = true;
        if (const auto proxy = proxy_now()) head.proxy = proxy_shown(proxy->address);
        // Only a proxy answers 407: the request never reached the service.
        if (head.status == 407)
            if (const auto proxy = proxy_now()) return proxy_refusal_text(proxy_part(*proxy), 407);
        return *on_head ? (*on_head)(head) : std::nullopt;
    }

    ProxyPart proxy_part(const Proxy& proxy) const {
        ProxyPart part{proxy_shown(proxy.address)};
        part.has_credentials = proxy_has_credentials(proxy.address);
        return part;
    }
};

// Called before each connection is opened, also for an address a redirect led to, whose proxy
// libcurl chooses anew: one that cannot be used as given ends the transfer here, before
// libcurl, which drops such a proxy without a word, connects directly.
int on_socket_open(void* userdata, curl_socket_t, curlsocktype) {
    auto& t = *static_cast<Transfer*>(userdata);
    if (const auto proxy = t.proxy_now())
        if (auto text = unusable_proxy_text(*proxy)) {
            t.unusable_proxy = std::move(text);
            return CURL_SOCKOPT_ERROR;
        }
    return CURL_SOCKOPT_OK;
}

size_t on_header_line(char* data, size_t size, size_t n, void* userdata) {
    auto& t = *static_cast<Transfer*>(userdata);
    const size_t len = size * n;
    t.last_activity = Clock::now();
    std::string_view line(data, len);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response begins (after a redirect or an interim 1xx): only the last counts.
        t.head = ResponseHead{};
        const size_t sp = line.find(' ');
        if (sp != std::string_view::npos) t.head.status = std::strtol(std::string(line.substr(sp + 1, 3)).c_str(), nullptr, 10);
        return len;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return len;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    t.head.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
    return len;
}

size_t on_body_bytes(char* data, size_t size, size_t n, void* userdata) {
    auto& t = *static_cast<Transfer*>(userdata);
    const size_t len = size * n;
    t.last_activity = Clock::now();
    if (!t.head_delivered) {
        // libcurl passes on no body of a redirect it follows, so the first body byte
        // belongs to the final response, whose headers are complete by now.
        if (auto err = t.deliver_head()) {
            t.stopped = std::move(err);
            return CURL_WRITEFUNC_ERROR;
        }
    }
    if (len == 0) return 0;
    if (t.stop->stop_requested()) return CURL_WRITEFUNC_ERROR;
    if (auto err = (*t.on_body)(std::string_view(data, len))) {
        t.stopped = std::move(err);
        return CURL_WRITEFUNC_ERROR;
    }
    return len;
}

// Enforces the time-out on each wait for data once the connection is up (libcurl's own
// connect time-out covers the part before), and ends the transfer on a stop request: libcurl
// calls this at least once a second, also while nothing arrives.
int on_progress(void* userdata, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto& t = *static_cast<Transfer*>(userdata);
    if (t.stop->stop_requested()) return 1;
    const auto now = Clock::now();
    if (t.deadline && now >= *t.deadline) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", t.deadline_seconds);
        t.stopped = std::string("响应未能在 ") + buf + " 秒内接收完整";
        return 1;
    }
    if (!t.connected) {
        curl_off_t pretransfer = 0;
        if (curl_easy_getinfo(t.curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK && pretransfer > 0) {
            t.connected = true;
            t.last_activity = now;
        }
        return 0;
    }
    if (dlnow != t.last_down || ulnow != t.last_up) {
        t.last_down = dlnow;
        t.last_up = ulnow;
        t.last_activity = now;
        return 0;
    }
    if (std::chrono::duration<double>(now - t.last_activity).count() > t.timeout) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", t.timeout);
        t.stopped = std::string("等待服务器数据超时（超过 ") + buf + " 秒）";
        return 1;
    }
    return 0;
}

// Every option below guards safety or correctness; one that the library refuses (an older
// libcurl without CURLOPT_PROTOCOLS_STR, say) fails the request instead of going unnoticed.
class Options {
public:
    explicit Options(CURL* c) : c_(c) {}
    template <typename T>
    void set(CURLoption option, T value, const char* name) {
        if (refused_) return;
        if (const CURLcode rc = curl_easy_setopt(c_, option, value); rc != CURLE_OK)
            refused_ = std::string("HTTP客户端不支持必需的设置 ") + name + "：" + curl_easy_strerror(rc);
    }
    // An option that only some TLS libraries have: one without it (Schannel, for a folder of
    // certificates) keeps to its own way, as the curl tool does; any other refusal counts.
    template <typename T>
    void set_where_built_in(CURLoption option, T value, const char* name) {
        if (refused_) return;
        if (const CURLcode rc = curl_easy_setopt(c_, option, value); rc != CURLE_OK && rc != CURLE_NOT_BUILT_IN)
            refused_ = std::string("HTTP客户端不支持必需的设置 ") + name + "：" + curl_easy_strerror(rc);
    }
    const std::optional<std::string>& refused() const { return refused_; }

private:
    CURL* c_;
    std::optional<std::string> refused_;
};

}  // namespace

void init_library() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Client::Impl {
    std::unique_ptr<CURL, CurlDeleter> curl;
};

Client::Client() : impl_(std::make_unique<Impl>()) {
    init_library();
    impl_->curl.reset(curl_easy_init());
}

Client::~Client() = default;

std::optional<Failure> Client::stream(const Request& request, const HeadHandler& on_head, const BodyHandler& on_body) {
    if (!(request.timeout_seconds > 0) || !std::isfinite(request.timeout_seconds))
        return Failure{"timeout 必须是正数"};
    CURL* c = impl_->curl.get();
    if (!c) return Failure{"HTTP客户端初始化失败"};
    // A reset keeps the handle's open connections for reuse and clears every option.
    curl_easy_reset(c);

    Transfer t;
    t.curl = c;
    t.on_head = &on_head;
    t.on_body = &on_body;
    t.timeout = std::min(request.timeout_seconds, MAX_TIMEOUT_SECONDS);
    t.stop = &request.stop;
    if (request.deadline_seconds > 0 && std::isfinite(request.deadline_seconds)) {
        t.deadline_seconds = std::min(request.deadline_seconds, MAX_DEADLINE_SECONDS);
        t.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(t.deadline_seconds));
    }
    if (request.stop.stop_requested()) return Failure{"已停止", FailureKind::Stopped};
    char errbuf[CURL_ERROR_SIZE] = {0};

    SlistPtr headers;
    auto add = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (next) {
            headers.release();
            headers.reset(next);
        }
    };
    bool has_content_type = false, has_accept = false;
    for (const Header& h : request.headers) {
        // "Name;" is libcurl's way of sending a header with an empty value.
        add(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
        const std::string lower = ascii_lower(h.name);
        has_content_type |= lower == "content-type";
        has_accept |= lower == "accept";
    }
    // Take back what libcurl would add on its own: only the caller's headers go out.
    if (!has_accept) add("Accept:");
    if (!request.decode_content) add("Accept-Encoding:");
    if (request.method == Method::Post && !has_content_type) add("Content-Type:");
    add("Expect:");

    t.proxy_set = proxy_to_set(request.url, request.stop);
    if (request.stop.stop_requested()) return Failure{"已停止", FailureKind::Stopped};
    // A proxy that cannot be used as given fails the request before anything is looked up or
    // connected to: the request never goes direct in its stead.
    if (const auto proxy = proxy_in_effect(t.proxy_set, request.url))
        if (auto text = unusable_proxy_text(*proxy)) return Failure{std::move(*text)};

    Options o(c);
    o.set(CURLOPT_URL, request.url.c_str(), "URL");
    o.set(CURLOPT_HTTPHEADER, headers.get(), "HTTPHEADER");
    o.set(CURLOPT_ERRORBUFFER, errbuf, "ERRORBUFFER");
    o.set(CURLOPT_NOSIGNAL, 1L, "NOSIGNAL");
    o.set(CURLOPT_PROTOCOLS_STR, "http,https", "PROTOCOLS_STR");
    o.set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https", "REDIR_PROTOCOLS_STR");
    o.set(CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L, "FOLLOWLOCATION");
    o.set(CURLOPT_MAXREDIRS, MAX_REDIRECTS, "MAXREDIRS");
    // Without a proxy of the system's, libcurl reads the proxy variables itself.
    if (t.proxy_set) o.set(CURLOPT_PROXY, t.proxy_set->address.c_str(), "PROXY");
    o.set(CURLOPT_SOCKOPTFUNCTION, on_socket_open, "SOCKOPTFUNCTION");
    o.set(CURLOPT_SOCKOPTDATA, &t, "SOCKOPTDATA");
    o.set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::ceil(t.timeout * 1000)), "CONNECTTIMEOUT_MS");
    o.set(CURLOPT_SSL_VERIFYPEER, 1L, "SSL_VERIFYPEER");
    o.set(CURLOPT_SSL_VERIFYHOST, 2L, "SSL_VERIFYHOST");
    // Like the curl tool: a user (or a test) may name an extra CA bundle; it never turns
    // verification off.
    if (const char* bundle = std::getenv("CURL_CA_BUNDLE"); bundle && *bundle)
        o.set(CURLOPT_CAINFO, bundle, "CAINFO");
    else if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file)
        o.set(CURLOPT_CAINFO, file, "CAINFO");
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir && *dir) o.set_where_built_in(CURLOPT_CAPATH, dir, "CAPATH");
    // libcurl decodes only what it was allowed to offer; without an offer the header is taken
    // back below, and decoding stays on for a server that encodes unasked.
    o.set(CURLOPT_ACCEPT_ENCODING, "", "ACCEPT_ENCODING");
    // Only a size hint: a library that refuses it still works.
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);
    o.set(CURLOPT_HEADERFUNCTION, on_header_line, "HEADERFUNCTION");
    o.set(CURLOPT_HEADERDATA, &t, "HEADERDATA");
    o.set(CURLOPT_WRITEFUNCTION, on_body_bytes, "WRITEFUNCTION");
    o.set(CURLOPT_WRITEDATA, &t, "WRITEDATA");
    o.set(CURLOPT_NOPROGRESS, 0L, "NOPROGRESS");
    o.set(CURLOPT_XFERINFOFUNCTION, on_progress, "XFERINFOFUNCTION");
    o.set(CURLOPT_XFERINFODATA, &t, "XFERINFODATA");
    switch (request.method) {
        case Method::Get: o.set(CURLOPT_HTTPGET, 1L, "HTTPGET"); break;
        case Method::Head: o.set(CURLOPT_NOBODY, 1L, "NOBODY"); break;
        case Method::Post:
            o.set(CURLOPT_POST, 1L, "POST");
            o.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()), "POSTFIELDSIZE_LARGE");
            o.set(CURLOPT_POSTFIELDS, request.body.data(), "POSTFIELDS");
            break;
    }
    if (o.refused()) {
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
        return Failure{*o.refused()};
    }

    const CURLcode code = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (request.stop.stop_requested() && code != CURLE_OK) return Failure{"已停止", FailureKind::Stopped};
    std::optional<Failure> failure;
    if (t.unusable_proxy) {
        failure = Failure{*t.unusable_proxy};
    } else if (t.stopped) {
        // The stall check's and the deadline's verdicts are time-outs like libcurl's own, and
        // name the proxy as libcurl's do; a handler's is final.
        const bool stalled = code == CURLE_ABORTED_BY_CALLBACK;
        failure = Failure{*t.stopped, stalled ? FailureKind::Network : FailureKind::Other};
        if (stalled)
            if (const auto proxy = t.proxy_now()) failure->text += proxy_hint(proxy_shown(proxy->address));
    } else if (code != CURLE_OK) {
        const auto proxy = t.proxy_now();
        if (proxy) {
            ProxyPart part = t.proxy_part(*proxy);
            curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &part.connect_status);
            failure = curl_failure(code, errbuf, part);
        } else {
            failure = curl_failure(code, errbuf);
        }
        // libcurl quotes an address it cannot use as it was given, password and all.
        for (const auto& named : {proxy, t.proxy_set, environment_proxy_for(request.url)})
            if (named) failure->text = without_proxy_credentials(std::move(failure->text), named->address);
    } else if (!t.head_delivered) {
        if (auto err = t.deliver_head()) failure = Failure{*err};
    }
    // What the server said about the failure, for whoever decides on trying again.
    if (failure && t.head_delivered) {
        failure->status = t.head.status;
        if (const auto values = t.head.values("Retry-After"); !values.empty()) failure->retry_after = values.back();
    }
    return failure;
}

std::variant<Response, Failure> Client::fetch(const Request& request, std::size_t max_body) {
    Response response;
    auto failure = stream(
        request,
        [&](const ResponseHead& head) -> std::optional<std::string> {
            response.head = head;
            return std::nullopt;
        },
        [&](std::string_view bytes) -> std::optional<std::string> {
            if (response.body.size() + bytes.size() > max_body)
                return "响应过大（超过 " + std::to_string(max_body / (1024 * 1024)) + " MiB）";
            response.body.append(bytes);
            return std::nullopt;
        });
    if (failure) return *failure;
    return response;
}

}  // namespace http
