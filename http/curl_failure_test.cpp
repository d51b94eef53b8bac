// Which of libcurl's verdicts a retry may get past: the network's failures, over HTTP/1.1 as
// over the HTTP/2 that video hosts speak over HTTPS, and nothing that comes back the same.

#include "http/curl_failure.h"

#include <gtest/gtest.h>

#include "http/retry.h"

namespace {

TEST(CurlFailure, NetworkFailuresMayPassOthersNot) {
    const struct {
        CURLcode code;
        bool may_pass;
    } cases[] = {
        {CURLE_COULDNT_CONNECT, true},
        {CURLE_OPERATION_TIMEDOUT, true},
        {CURLE_PARTIAL_FILE, true},
        {CURLE_RECV_ERROR, true},
        {CURLE_GOT_NOTHING, true},
        {CURLE_HTTP2, true},          // the HTTP/2 framing layer broken off
        {CURLE_HTTP2_STREAM, true},   // one stream reset by the server or a proxy
        {CURLE_PEER_FAILED_VERIFICATION, false},
        {CURLE_TOO_MANY_REDIRECTS, false},
        {CURLE_URL_MALFORMAT, false},
        {CURLE_UNSUPPORTED_PROTOCOL, false},
        {CURLE_WRITE_ERROR, false},
    };
    for (const auto& c : cases) {
        const http::Failure failure = http::curl_failure(c.code, "");
        EXPECT_EQ(http::may_pass(failure), c.may_pass) << curl_easy_strerror(c.code);
        EXPECT_FALSE(failure.text.empty()) << curl_easy_strerror(c.code);
    }
}

}  // namespace
