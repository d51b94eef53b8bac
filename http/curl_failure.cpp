#include "http/curl_failure.h"

#include <string>

namespace http {

namespace {

std::string describe_text(CURLcode code, const char* errbuf) {
    const std::string detail = errbuf[0] ? errbuf : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: return "连接超时：" + detail;
        case CURLE_COULDNT_RESOLVE_HOST: return "无法解析主机：" + detail;
        case CURLE_COULDNT_RESOLVE_PROXY: return "无法解析代理服务器：" + detail;
        case CURLE_COULDNT_CONNECT: return "无法连接服务器：" + detail;
        case CURLE_TOO_MANY_REDIRECTS: return "重定向次数超过 " + std::to_string(MAX_REDIRECTS) + " 次";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM: return "TLS证书校验失败：" + detail;
        case CURLE_PARTIAL_FILE: return "数据未接收完整，连接已断开：" + detail;
        // libcurl also uses this code for answers that are not HTTP at all (no status line,
        // a status outside 100..999); only a refused scheme is a matter of the address.
        case CURLE_UNSUPPORTED_PROTOCOL:
            if (detail.rfind("Protocol", 0) == 0) return "不支持的地址协议（只支持 http/https）：" + detail;
            return "服务器的响应不是有效的HTTP：" + detail;
        case CURLE_WEIRD_SERVER_REPLY: return "服务器的响应不是有效的HTTP：" + detail;
        case CURLE_BAD_CONTENT_ENCODING: return "响应内容无法解码：" + detail;
        // What libcurl reports when a response header line outgrows its buffer.
        case CURLE_OUT_OF_MEMORY: return "响应头过长或内存不足：" + detail;
        case CURLE_URL_MALFORMAT: return "地址格式错误：" + detail;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR: return "网络传输错误：" + detail;
        default: return detail;
    }
}

}  // namespace

Failure curl_failure(CURLcode code, const char* errbuf, const ProxyPart& proxy) {
    const std::string detail = errbuf[0] ? errbuf : curl_easy_strerror(code);
    if (proxy.connect_status >= 300) {
        // A gateway that could not reach the service may do so later; any other refusal
        // (credentials, a forbidden port) comes back the same.
        const bool may_pass = proxy.connect_status == 502 || proxy.connect_status == 503 || proxy.connect_status == 504;
        return {proxy_refusal_text(proxy, proxy.connect_status), may_pass ? FailureKind::Network : FailureKind::Other};
    }
    Failure failure = curl_failure(code, errbuf);
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
            // libcurl gives this code also to an address it cannot read at all.
            failure.text = (detail.rfind("Unsupported proxy", 0) == 0 ? "代理地址无法识别 " : "无法解析代理服务器 ") +
                           proxy.shown + "：" + detail;
            break;
        case CURLE_COULDNT_CONNECT: failure.text = "无法连接代理服务器 " + proxy.shown + "：" + detail; break;
        default: failure.text += proxy_hint(proxy.shown); break;
    }
    return failure;
}

std::string proxy_hint(std::string_view shown) { return "（代理服务器：" + std::string(shown) + "）"; }

std::string status_failure_text(const ResponseHead& head) {
    std::string text = "HTTP状态码 " + std::to_string(head.status);
    if (!head.proxy.empty()) text += proxy_hint(head.proxy);
    return text;
}

std::string proxy_refusal_text(const ProxyPart& proxy, long status) {
    const std::string code = "（HTTP " + std::to_string(status) + "）";
    if (status == 407)
        return "代理服务器 " + proxy.shown + " 要求身份验证" + code +
               (proxy.has_credentials ? "，代理地址中的用户名或密码未被接受" : "，请在代理地址中写明用户名和密码");
    return "代理服务器 " + proxy.shown + " 拒绝转发请求" + code;
}

Failure curl_failure(CURLcode code, const char* errbuf) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_SSL_CONNECT_ERROR:
        // A stream of an HTTP/2 connection reset or refused, the framing broken off: the
        // network's doing, as a reset connection is over HTTP/1.1.
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return {describe_text(code, errbuf), FailureKind::Network};
        default: return {describe_text(code, errbuf), FailureKind::Other};
    }
}

}  // namespace http
