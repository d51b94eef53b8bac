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

namespace {

// A failure of the proxy says so and names it; any other names it in a hint. Never a password.
TEST(CurlFailure, TheProxysFailuresNameTheProxy) {
    const struct {
        CURLcode code;
        const char* errbuf;
        long connect_status;
        bool credentials;
        const char* starts_with;
        bool may_pass;
    } cases[] = {
        {CURLE_COULDNT_RESOLVE_PROXY, "Could not resolve proxy: proxy.lan", 0, false,
         "无法解析代理服务器 http://proxy.lan:3128：Could not resolve proxy: proxy.lan", true},
        {CURLE_COULDNT_RESOLVE_PROXY, "Unsupported proxy syntax in 'http://proxy.lan:3128'", 0, false,
         "代理地址无法识别 http://proxy.lan:3128：", true},
        {CURLE_COULDNT_CONNECT, "", 0, false, "无法连接代理服务器 http://proxy.lan:3128：", true},
        {CURLE_RECV_ERROR, "", 407, false, "代理服务器 http://proxy.lan:3128 要求身份验证（HTTP 407），请在代理地址中写明", false},
        {CURLE_RECV_ERROR, "", 407, true, "代理服务器 http://proxy.lan:3128 要求身份验证（HTTP 407），代理地址中的用户名或密码未被接受", false},
        {CURLE_RECV_ERROR, "", 403, false, "代理服务器 http://proxy.lan:3128 拒绝转发请求（HTTP 403）", false},
        {CURLE_RECV_ERROR, "", 502, false, "代理服务器 http://proxy.lan:3128 拒绝转发请求（HTTP 502）", true},
        {CURLE_PEER_FAILED_VERIFICATION, "", 200, false, "TLS证书校验失败：", false},
        {CURLE_OPERATION_TIMEDOUT, "", 0, false, "连接超时：", true},
    };
    for (const auto& c : cases) {
        http::ProxyPart proxy{"http://proxy.lan:3128", c.connect_status, c.credentials};
        const http::Failure failure = http::curl_failure(c.code, c.errbuf, proxy);
        EXPECT_EQ(failure.text.rfind(c.starts_with, 0), 0u) << failure.text;
        EXPECT_NE(failure.text.find("http://proxy.lan:3128"), std::string::npos) << failure.text;
        EXPECT_EQ(http::may_pass(failure), c.may_pass) << failure.text;
    }
}

}  // namespace
