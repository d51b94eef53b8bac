// The current user's proxy as WinHTTP sees it: automatic configuration (auto-detection, an
// auto-config script's address) asked for each address, and when it cannot answer, the fixed
// proxy with its bypass list, as Windows itself falls back.

#include <windows.h>
#include <winhttp.h>

#include "http/automatic_proxy.h"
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
// Never closed: a look-up may still be running in it when the process ends.
HINTERNET session() {
    static const HINTERNET handle = WinHttpOpen(L"kuaishou-dl", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                                WINHTTP_NO_PROXY_BYPASS, 0);
    return handle;
}

// One way of automatic configuration: auto-detection (`script` empty) or the script at
// `script`. Asked one at a time, as WinHTTP does not take both in one call everywhere. May
// take long: a search for a script that nobody answers waits for the network's time-outs.
AutomaticAnswer ask_automatic(const std::string& script, const std::string& url) {
    if (!session()) return {};
    const std::wstring script_address = utf8_to_utf16(script);
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (!script.empty()) {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = script_address.c_str();
    } else {
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;
    ProxyInfo found;
    if (!WinHttpGetProxyForUrl(session(), utf8_to_utf16(url).c_str(), &options, &found.info)) return {};
    if (found.info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || !found.info.lpszProxy)
        return {AutomaticAnswer::Kind::Direct, {}, {}};
    return {AutomaticAnswer::Kind::Proxy, text_of(found.info.lpszProxy), text_of(found.info.lpszProxyBypass)};
}

// Left to the process's end, for the same reason as the session.
AutomaticProxyCache& automatic_answers() {
    static auto* cache = new AutomaticProxyCache(ask_automatic);
    return *cache;
}

std::string origin_of(const UrlParts& parts) {
    return parts.scheme + "://" + parts.host + ":" + std::to_string(parts.port);
}

}  // namespace

std::optional<Proxy> system_proxy_for(std::string_view url, std::stop_token stop) {
    const auto parts = url_parts(url);
    if (!parts) return std::nullopt;
    const UserSettings settings;
    if (!settings.read) return std::nullopt;
    const auto& config = settings.config;
    // Windows' order: auto-detection, then the configured script, then the fixed proxy. An
    // answer of automatic configuration is final, "go direct" included.
    const std::string address(url);
    const std::string origin = origin_of(*parts);
    std::optional<AutomaticAnswer> automatic = AutomaticAnswer{};
    std::string found_in;
    if (config.fAutoDetect) {
        automatic = automatic_answers().answer("", origin, address, stop);
        found_in = "系统代理设置的自动检测";
    }
    if (automatic && automatic->kind == AutomaticAnswer::Kind::NoAnswer && config.lpszAutoConfigUrl) {
        const std::string script = text_of(config.lpszAutoConfigUrl);
        automatic = automatic_answers().answer(script, origin, address, stop);
        found_in = "系统代理设置的自动配置脚本 " + script;
    }
    if (!automatic) return std::nullopt;  // asked to stop
    if (automatic->kind == AutomaticAnswer::Kind::Direct) return std::nullopt;
    if (automatic->kind == AutomaticAnswer::Kind::Proxy)
        return proxy_from_lists(automatic->list, automatic->bypass, *parts, std::move(found_in), true);
    if (!config.lpszProxy) return std::nullopt;
    return proxy_from_lists(text_of(config.lpszProxy), text_of(config.lpszProxyBypass), *parts, "系统代理设置", false);
}

}  // namespace http
