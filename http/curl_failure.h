#pragma once

#include <curl/curl.h>

#include "http/http.h"

// libcurl's codes in the program's words, inside the HTTP layer only.
namespace http {

constexpr long MAX_REDIRECTS = 30;

// What a transfer that libcurl ended with `code` failed of: a short text for the log (with
// libcurl's own detail from `errbuf`, when it wrote one) and whether it may pass by itself
// (FailureKind::Network: no connection, a reset, a time-out, a body cut short).
[[nodiscard]] Failure curl_failure(CURLcode code, const char* errbuf);

}  // namespace http
