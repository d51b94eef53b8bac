// A proxy's address as the program shows it and as libcurl reads it.

#include <curl/curl.h>

#include <memory>

#include "http/proxy.h"
#include "util/text.h"

namespace http {

namespace {

// Where the user name and password of a proxy address lie: between "scheme://" and the last
// "@" (a password may hold an "@", a "/" or a "://" that nobody encoded). This reading never
// takes less for the user information than libcurl's, so that what is shown holds none of it.
struct AddressParts {
    std::string_view scheme;    // empty when the address names none
    std::string_view userinfo;  // empty when it has none
    std::string_view host_and_port;
};

// A scheme as URLs have it: a letter, then letters, digits, "+", "-" or ".".
bool is_scheme(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (text.empty() || !letter(text.front())) return false;
    for (const char c : text)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    return true;
}

AddressParts address_parts(std::string_view address) {
    AddressParts parts;
    if (const std::size_t sep = address.find("://"); sep != std::string_view::npos && is_scheme(address.substr(0, sep))) {
        parts.scheme = address.substr(0, sep);
        address.remove_prefix(sep + 3);
    }
    if (const std::size_t at = address.rfind('@'); at != std::string_view::npos) {
        parts.userinfo = address.substr(0, at);
        address.remove_prefix(at + 1);
    }
    parts.host_and_port = address.substr(0, address.find_first_of("/?#"));
    return parts;
}

void erase_all(std::string& text, std::string_view what) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlTextDeleter {
    void operator()(char* p) const { curl_free(p); }
};

// The kinds of proxy that libcurl speaks, by the scheme that names them.
bool known_kind(std::string_view scheme) {
    for (const std::string_view kind : {"http", "https", "socks", "socks4", "socks4a", "socks5", "socks5h"})
        if (equal_ignoring_ascii_case(scheme, kind)) return true;
    return false;
}

// What stops libcurl from using `address` as given; nullopt when nothing does.
std::optional<std::string> unreadable_because(std::string_view address) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed) return "内存不足";
    // libcurl's own reading of a proxy address: a scheme is guessed where none is named, and
    // the proxies' own schemes are taken.
    const CURLUcode set = curl_url_set(parsed.get(), CURLUPART_URL, std::string(address).c_str(),
                                       CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME);
    if (set != CURLUE_OK) return std::string(curl_url_strerror(set));
    auto part = [&](CURLUPart what, unsigned int flags) -> std::pair<CURLUcode, std::string> {
        char* raw = nullptr;
        const CURLUcode rc = curl_url_get(parsed.get(), what, &raw, flags);
        std::unique_ptr<char, CurlTextDeleter> owned(raw);
        return {rc, owned ? std::string(owned.get()) : std::string()};
    };
    const auto [scheme_rc, scheme] = part(CURLUPART_SCHEME, 0);
    if (scheme_rc != CURLUE_OK || !known_kind(scheme)) return "不支持的代理类型";
    const auto [user_rc, user] = part(CURLUPART_USER, CURLU_URLDECODE);
    const auto [password_rc, password] = part(CURLUPART_PASSWORD, CURLU_URLDECODE);
    if ((user_rc != CURLUE_OK && user_rc != CURLUE_NO_USER) ||
        (password_rc != CURLUE_OK && password_rc != CURLUE_NO_PASSWORD))
        return "用户名或密码解码后含有控制字符";
    const auto [host_rc, host] = part(CURLUPART_HOST, CURLU_URLDECODE);
    if (host_rc != CURLUE_OK) return std::string(curl_url_strerror(host_rc));
    // libcurl ends the user information at the first "@" before any of these; the address
    // shown ends it at the last "@".
    if (address_parts(address).userinfo.find_first_of("/?#") != std::string_view::npos)
        return "用户名或密码中的 / ? # 须写成百分号编码";
    return std::nullopt;
}

}  // namespace

std::string proxy_shown(std::string_view address) {
    const AddressParts parts = address_parts(address);
    return std::string(parts.scheme.empty() ? "http" : parts.scheme) + "://" + std::string(parts.host_and_port);
}

bool proxy_has_credentials(std::string_view address) { return !address_parts(address).userinfo.empty(); }

std::string without_proxy_credentials(std::string text, std::string_view address) {
    const AddressParts parts = address_parts(address);
    if (parts.userinfo.empty()) return text;
    erase_all(text, std::string(parts.userinfo) + "@");
    erase_all(text, parts.userinfo);
    return text;
}

std::optional<std::string> unusable_proxy_text(const Proxy& proxy) {
    auto why = proxy.unusable ? proxy.unusable : unreadable_because(proxy.address);
    if (!why) return std::nullopt;
    return "代理地址无法识别 " + proxy_shown(proxy.address) + "：" + *why;
}

}  // namespace http
