// The proxy and bypass lists of a Windows proxy setting, as the Settings app, Internet Options
// and an auto-config script's answer write them.

#include "http/proxy_list.h"

#include <gtest/gtest.h>

namespace {

TEST(ProxyList, TheEntryForTheSchemeElseTheOneForAll) {
    const struct {
        const char* list;
        const char* scheme;
        const char* proxy;  // "" for none
    } cases[] = {
        {"127.0.0.1:3128", "https", "http://127.0.0.1:3128"},
        {"127.0.0.1:3128", "http", "http://127.0.0.1:3128"},
        {"proxy.lan", "http", "http://proxy.lan:80"},                   // Windows' port when none is named
        {"http=a.lan:80;https=b.lan:443", "http", "http://a.lan:80"},
        {"http=a.lan:80;https=b.lan:443", "https", "http://b.lan:443"},
        {"HTTPS=b.lan:443", "https", "http://b.lan:443"},
        {"http=a.lan:80", "https", ""},                                  // only http has one
        {"ftp=f.lan:21;socks=s.lan:1080", "https", ""},                 // none this program speaks
        {"https=http://b.lan:8443/", "https", "http://b.lan:8443"},
        {"https=socks://b.lan:1080", "https", ""},
        {"a.lan:1; b.lan:2", "https", "http://a.lan:1"},                 // an auto-config answer: the first
        {"a.lan:1 b.lan:2", "https", "http://a.lan:1"},
        {"https=b.lan:443;a.lan:1", "https", "http://b.lan:443"},        // the scheme's wins, wherever it stands
        {"[::1]:3128", "https", "http://[::1]:3128"},
        {"[::1]", "https", "http://[::1]:80"},
        {"", "https", ""},
        {" ; ", "https", ""},
    };
    for (const auto& c : cases) {
        const auto proxy = http::proxy_for_scheme(c.list, c.scheme);
        EXPECT_EQ(proxy.value_or(""), c.proxy) << c.list << " / " << c.scheme;
    }
}

TEST(ProxyList, BypassListExemptsMatchingAddresses) {
    const struct {
        const char* list;
        const char* scheme;
        const char* host;
        int port;
        bool bypassed;
    } cases[] = {
        {"127.0.0.1", "http", "127.0.0.1", 8080, true},
        {"127.0.0.1", "http", "127.0.0.10", 8080, false},
        {"*.kuaishou.com", "https", "v2.kuaishou.com", 443, true},
        {"*.kuaishou.com", "https", "kuaishou.com", 443, false},
        {"*.KUAISHOU.com", "https", "www.kuaishou.COM", 443, true},
        {"10.*", "http", "10.1.2.3", 80, true},
        {"10.*", "http", "110.1.2.3", 80, false},
        {"*cdn*", "https", "a.cdnhost.example", 443, true},
        {"<local>", "http", "intranet", 80, true},
        {"<local>", "http", "intranet.lan", 80, false},
        {"a.example;<local>;*.kuaishou.com", "https", "www.kuaishou.com", 443, true},
        {"a.example b.example", "https", "b.example", 443, true},
        {"https://*.kuaishou.com", "https", "www.kuaishou.com", 443, true},
        {"https://*.kuaishou.com", "http", "www.kuaishou.com", 80, false},
        {"127.0.0.1:8080", "http", "127.0.0.1", 8080, true},
        {"127.0.0.1:8080", "http", "127.0.0.1", 9090, false},
        {"[::1]", "http", "::1", 80, true},
        {"", "http", "127.0.0.1", 80, false},
        {"*", "http", "anything.example", 80, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(http::bypassed(c.list, c.scheme, c.host, c.port), c.bypassed)
            << c.list << " / " << c.scheme << "://" << c.host << ":" << c.port;
}

TEST(ProxyList, AProxyNamedThatCannotBeUsedIsNoWayToGoDirect) {
    const struct {
        const char* list;
        const char* bypass;
        const char* url_scheme;
        bool named_for_address;  // an auto-config answer
        const char* outcome;     // "direct", the address, or "unusable <address>"
    } cases[] = {
        {"127.0.0.1:3128", "", "https", false, "http://127.0.0.1:3128"},
        {"127.0.0.1:3128", "*.example", "https", false, "direct"},
        {"http=a.lan:80", "", "https", false, "direct"},                    // a fixed list: none for https
        {"ftp=f.lan:21;socks=s.lan:1080", "", "https", false, "direct"},
        {"https=socks://s.lan:1080", "", "https", false, "unusable socks://s.lan:1080"},
        {"socks://s.lan:1080", "", "http", true, "unusable socks://s.lan:1080"},
        {"https://h.lan:443", "", "https", true, "unusable https://h.lan:443"},
        {"https://h.lan:443", "*.example", "https", true, "direct"},          // exempt all the same
        {"http=a.lan:80", "", "https", true, "unusable http=a.lan:80"},     // an answer for this address
        {"a.lan:1; b.lan:2", "", "https", true, "http://a.lan:1"},
    };
    for (const auto& c : cases) {
        const http::UrlParts address{c.url_scheme, "www.example", std::string(c.url_scheme) == "https" ? 443 : 80, "/"};
        const auto proxy = http::proxy_from_lists(c.list, c.bypass, address, "系统代理设置", c.named_for_address);
        std::string outcome = "direct";
        if (proxy) outcome = (proxy->unusable ? "unusable " : "") + proxy->address;
        EXPECT_EQ(outcome, c.outcome) << c.list << " / " << c.url_scheme;
        if (proxy) {
            EXPECT_EQ(proxy->origin, "系统代理设置");
        }
    }
}

}  // namespace
