// The current user's proxy as WinHTTP sees it: automatic configuration (auto-detection, an
// auto-config script's address) asked for each address, and when it cannot answer, the fixed
// proxy with its bypass list, as Windows itself falls back.

#include <windows.h>
#include <winhttp.h>

#include <mutex>
#include <set>

#include "http/proxy.h"
#include "http/proxy_list.h"
#include "http/url_parts.h"
#include "util/wide_text_win32.h"

namespace http {

namespace {

std::string text_of(const wchar_t* wide) { return wide ? utf16_to_utf8(wide) : std::string(); }

// WinHTTP hands its strings over to be freed with GlobalFree.
struct UserSettings {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
    bool read = false;
    UserSettings() { read = WinHttpGetIEProxyConfigForCurrentUser(&config); }
    ~UserSettings() {
        for (wchar_t* text : {config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass})
            if (text) GlobalFree(text);
    }
    UserSettings(const UserSettings&) = delete;
    UserSettings& operator=(const UserSettings&) = delete;
};

struct ProxyInfo {
    WINHTTP_PROXY_INFO info{};
    ~ProxyInfo() {
        for (wchar_t* text : {info.lpszProxy, info.lpszProxyBypass})
            if (text) GlobalFree(text);
    }
};

// One session for the whole process, in which WinHTTP keeps what it has found and downloaded.
struct Session {
    HINTERNET handle = WinHttpOpen(L"kuaishou-dl", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0);
    ~Session() {
        if (handle) WinHttpCloseHandle(handle);
    }
};

// Automatic configuration that failed once (no script found, none downloaded) is not asked
// again by this process: every request would otherwise wait for the same search.
std::mutex AUTOMATIC_MUTEX;
std::set<std::wstring> FAILED_AUTOMATIC;

enum class Answer { Proxy, Direct, NoAnswer };

struct AutomaticAnswer {
    Answer answer = Answer::NoAnswer;
    std::string list, bypass;
};

// One way of automatic configuration: auto-detection (`script` null) or the script at `script`.
// Asked one at a time, as WinHTTP does not take both in one call everywhere.
AutomaticAnswer ask_automatic(const wchar_t* script, std::string_view url) {
    const std::wstring key = script ? std::wstring(L"script ") + script : L"detect";
    std::lock_guard lock(AUTOMATIC_MUTEX);
    if (FAILED_AUTOMATIC.contains(key)) return {};
    static Session session;
    if (!session.handle) return {};
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (script) {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = script;
    } else {
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    ProxyInfo found;
    if (!WinHttpGetProxyForUrl(session.handle, utf8_to_utf16(url).c_str(), &options, &found.info)) {
        FAILED_AUTOMATIC.insert(key);
        return {};
    }
    if (found.info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || !found.info.lpszProxy) return {Answer::Direct, {}, {}};
    return {Answer::Proxy, text_of(found.info.lpszProxy), text_of(found.info.lpszProxyBypass)};
}

// The proxy a list names for the address, unless its bypass list exempts the address.
std::optional<std::string> from_lists(const std::string& list, const std::string& bypass, const UrlParts& parts) {
    auto chosen = proxy_for_scheme(list, parts.scheme);
    if (!chosen || bypassed(bypass, parts.scheme, parts.host, parts.port)) return std::nullopt;
    return chosen;
}

}  // namespace

std::optional<Proxy> system_proxy_for(std::string_view url) {
    const auto parts = url_parts(url);
    if (!parts) return std::nullopt;
    const UserSettings settings;
    if (!settings.read) return std::nullopt;
    const auto& config = settings.config;
    // Windows' order: auto-detection, then the configured script, then the fixed proxy. An
    // answer of automatic configuration is final, "go direct" included.
    AutomaticAnswer automatic;
    std::string origin;
    if (config.fAutoDetect) {
        automatic = ask_automatic(nullptr, url);
        origin = "系统代理设置的自动检测";
    }
    if (automatic.answer == Answer::NoAnswer && config.lpszAutoConfigUrl) {
        automatic = ask_automatic(config.lpszAutoConfigUrl, url);
        origin = "系统代理设置的自动配置脚本 " + text_of(config.lpszAutoConfigUrl);
    }
    if (automatic.answer == Answer::Direct) return std::nullopt;
    if (automatic.answer == Answer::Proxy) {
        auto chosen = from_lists(automatic.list, automatic.bypass, *parts);
        if (!chosen) return std::nullopt;
        return Proxy{std::move(*chosen), std::move(origin)};
    }
    if (!config.lpszProxy) return std::nullopt;
    auto chosen = from_lists(text_of(config.lpszProxy), text_of(config.lpszProxyBypass), *parts);
    if (!chosen) return std::nullopt;
    return Proxy{std::move(*chosen), "系统代理设置"};
}

}  // namespace http
