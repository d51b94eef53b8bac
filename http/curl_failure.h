#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>
#include <string_view>

#include "http/http.h"

// libcurl's codes in the program's words, inside the HTTP layer only.
namespace http {

constexpr long MAX_REDIRECTS = 30;

// What a transfer that libcurl ended with `code` failed of: a short text for the log (with
// libcurl's own detail from `errbuf`, when it wrote one) and whether it may pass by itself
// (FailureKind::Network: no connection, a reset, a time-out, a body cut short).
[[nodiscard]] Failure curl_failure(CURLcode code, const char* errbuf);

// The proxy a failed transfer went through.
struct ProxyPart {
    std::string shown;        // without user name and password
    long connect_status = 0;  // its answer to CONNECT (0: none); 300 and above refused the tunnel
    bool has_credentials = false;
};

// The same, for a transfer that went through `proxy`: the failures that are the proxy's
// (it cannot be resolved or reached, it refused the tunnel) say so and name it, and every
// other names it in a hint at the end.
[[nodiscard]] Failure curl_failure(CURLcode code, const char* errbuf, const ProxyPart& proxy);

// The hint at the end of a failure's text that names the proxy the request went through.
[[nodiscard]] std::string proxy_hint(std::string_view shown);

// The text for a proxy that answered `status` instead of passing the request on.
[[nodiscard]] std::string proxy_refusal_text(const ProxyPart& proxy, long status);

}  // namespace http
