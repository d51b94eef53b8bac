// The proxy variables read as libcurl reads them: which one serves which address, what
// no_proxy exempts, and a proxy's address shown without its password.

#include "http/proxy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <vector>

#include "tests/support/scoped_env.h"

namespace {

const char* const PROXY_VARIABLES[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// Every proxy variable removed for the test, then the given ones set.
class ProxyEnv {
public:
    ProxyEnv(std::initializer_list<std::pair<const char*, const char*>> set) {
        for (const char* name : PROXY_VARIABLES) cleared_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
        for (const auto& [name, value] : set) cleared_.push_back(std::make_unique<ScopedEnv>(name, value));
    }
    // The last set is undone first, so that each variable ends as it was before.
    ~ProxyEnv() {
        while (!cleared_.empty()) cleared_.pop_back();
    }

private:
    std::vector<std::unique_ptr<ScopedEnv>> cleared_;
};

// The name a line gives for a variable: on Windows, where names have no case, the one libcurl
// asks for first.
std::string as_found(std::string name) {
#ifdef _WIN32
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
#endif
    return name;
}

std::string chosen(std::string_view url) {
    const auto proxy = http::environment_proxy_for(url);
    return proxy ? proxy->address + " | " + proxy->origin : "none";
}

TEST(EnvironmentProxy, EachSchemeTakesItsVariableThenAllProxy) {
    {
        ProxyEnv env{{"http_proxy", "http://h:1"}, {"https_proxy", "http://s:2"}, {"all_proxy", "http://a:3"}};
        EXPECT_EQ(chosen("http://example.com/feed"), "http://h:1 | 环境变量 http_proxy");
        EXPECT_EQ(chosen("https://example.com/feed"), "http://s:2 | 环境变量 https_proxy");
    }
    {
        ProxyEnv env{{"HTTPS_PROXY", "http://S:2"}, {"ALL_PROXY", "http://A:3"}};
        EXPECT_EQ(chosen("https://example.com/"), "http://S:2 | 环境变量 " + as_found("HTTPS_PROXY"));
        EXPECT_EQ(chosen("http://example.com/"), "http://A:3 | 环境变量 " + as_found("ALL_PROXY"));
    }
    {
        // An empty variable counts as none, as libcurl has it.
        ProxyEnv env{{"https_proxy", ""}, {"all_proxy", "socks5://a:1080"}};
        EXPECT_EQ(chosen("https://example.com/"), "socks5://a:1080 | 环境变量 all_proxy");
    }
    {
        ProxyEnv env{};
        EXPECT_EQ(chosen("https://example.com/"), "none");
        EXPECT_EQ(chosen("not an address"), "none");
    }
}

#ifndef _WIN32
// Windows has no case in its variable names; elsewhere HTTP_PROXY stays unread, as a web
// server may set it from a request's "Proxy" header.
TEST(EnvironmentProxy, UpperCaseHttpProxyIsNotRead) {
    ProxyEnv env{{"HTTP_PROXY", "http://evil:1"}};
    EXPECT_EQ(chosen("http://example.com/"), "none");
}
#endif

TEST(EnvironmentProxy, NoProxyExemptsAsLibcurlMatches) {
    const struct {
        const char* no_proxy;
        const char* url;
        bool exempt;
    } cases[] = {
        {"*", "https://www.kuaishou.com/graphql", true},
        {"kuaishou.com", "https://www.kuaishou.com/graphql", true},     // a name below
        {".kuaishou.com", "https://www.kuaishou.com/graphql", true},    // leading dot
        {"kuaishou.com", "https://kuaishou.com/", true},                // the name itself
        {"kuaishou.com.", "https://KUAISHOU.COM/", true},               // no regard to case or a final dot
        {"kuaishou.com", "https://notkuaishou.com/", false},            // not a label boundary
        {"www.kuaishou.com", "https://kuaishou.com/", false},
        {"a.example, kuaishou.com", "https://v.kuaishou.com/", true},  // comma and blank
        {"a.example kuaishou.com", "https://v.kuaishou.com/", true},   // blanks alone
        {"localhost,*", "https://v.kuaishou.com/", false},             // "*" only alone
        {"127.0.0.1", "http://127.0.0.1:8080/feed", true},
        {"127.0.0.0/8", "http://127.1.2.3/feed", true},
        {"10.0.0.0/8", "http://11.0.0.1/feed", false},
        {"127.0.0.1", "http://127.0.0.10/feed", false},                 // an address is no suffix
        {"0.0.1", "http://127.0.0.1/feed", false},
        {"localhost", "http://127.0.0.1/feed", false},                  // names are not resolved
    };
    for (const auto& c : cases) {
        ProxyEnv env{{"no_proxy", c.no_proxy}};
        EXPECT_EQ(http::exempt_by_no_proxy(c.url), c.exempt) << c.no_proxy << " / " << c.url;
    }
    ProxyEnv upper{{"NO_PROXY", "kuaishou.com"}};
    EXPECT_TRUE(http::exempt_by_no_proxy("https://www.kuaishou.com/"));
}

TEST(EnvironmentProxy, AVariableWinsAndNoProxyExemptsFromEveryProxy) {
    // No system on which the tests run has a proxy setting of its own (see system_proxy_for),
    // so what is set is always left to libcurl.
    ProxyEnv env{{"http_proxy", "http://u:p@h:1"}, {"no_proxy", "direct.example"}};
    EXPECT_FALSE(http::proxy_to_set("http://feed.example/"));
    const auto in_use = http::proxy_in_use("http://feed.example/");
    ASSERT_TRUE(in_use);
    EXPECT_EQ(in_use->address, "http://u:p@h:1");
    EXPECT_FALSE(http::proxy_in_use("http://direct.example/"));
    // A proxy named to libcurl (the system's) is left out for an exempt host just the same.
    const http::Proxy system{"http://sys:8080", "系统代理设置"};
    EXPECT_FALSE(http::proxy_in_effect(system, "http://cdn.direct.example/v.mp4"));
    EXPECT_EQ(http::proxy_in_effect(system, "https://feed.example/")->address, "http://sys:8080");
}

TEST(ProxyAddress, ShownWithoutCredentials) {
    const struct {
        const char* address;
        const char* shown;
        bool credentials;
    } cases[] = {
        {"http://127.0.0.1:3128", "http://127.0.0.1:3128", false},
        {"proxy.lan:8080", "http://proxy.lan:8080", false},
        {"http://user:secret@proxy.lan:8080/", "http://proxy.lan:8080", true},
        {"http://user:p@ss/w@rd@proxy.lan:8080", "http://proxy.lan:8080", true},  // nobody encoded it
        {"socks5h://user@[::1]:1080", "socks5h://[::1]:1080", true},
        {"user:secret@proxy.lan", "http://proxy.lan", true},
        // A "://" in a password makes no scheme of what stands before it.
        {"user:pa://ss@host:3128", "http://host:3128", true},
        {"socks5h://user:pa://ss@host:1080", "socks5h://host:1080", true},
        {"us.er+1-x://host:1", "us.er+1-x://host:1", false},
        {"1http://user@host:1", "http://host:1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(http::proxy_shown(c.address), c.shown) << c.address;
        EXPECT_EQ(http::proxy_has_credentials(c.address), c.credentials) << c.address;
    }
}

TEST(ProxyAddress, CredentialsTakenOutOfAMessageThatQuotesTheAddress) {
    const std::string address = "http://user:s3cr3t@proxy.lan:notaport";
    const std::string text = http::without_proxy_credentials(
        "Unsupported proxy syntax in 'http://user:s3cr3t@proxy.lan:notaport'; user:s3cr3t again", address);
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
    EXPECT_NE(text.find("proxy.lan:notaport"), std::string::npos) << text;
    EXPECT_EQ(http::without_proxy_credentials("nothing to hide", "http://proxy.lan:1"), "nothing to hide");
}

TEST(ProxyAddress, UnusableAsGivenWhereLibcurlWouldDropOrMisreadIt) {
    const struct {
        const char* address;
        const char* text;  // "" when usable
    } cases[] = {
        {"http://127.0.0.1:3128", ""},
        {"127.0.0.1:3128", ""},
        {"socks5h://u:p@127.0.0.1:1080", ""},
        {"http://u:p%40ss%2Fw@proxy.lan:8080", ""},  // encoded as it should be
        {"http://u:p%7F@proxy.lan:8080", ""},        // DEL is no control character to libcurl
        // A user name or password that decodes to a control character: libcurl drops the
        // proxy and goes direct.
        {"http://u:%0A@proxy.lan:8080", "代理地址无法识别 http://proxy.lan:8080：用户名或密码解码后含有控制字符"},
        {"http://u%00:p@proxy.lan:8080", "代理地址无法识别 http://proxy.lan:8080：用户名或密码解码后含有控制字符"},
        {"socks5h://u:%09@proxy.lan:1080", "代理地址无法识别 socks5h://proxy.lan:1080：用户名或密码解码后含有控制字符"},
        {"u%0D@proxy.lan:8080", "代理地址无法识别 http://proxy.lan:8080：用户名或密码解码后含有控制字符"},
        // libcurl would read the host "ss" out of the password.
        {"http://user:p@ss/w@rd@proxy.lan:8080", "代理地址无法识别 http://proxy.lan:8080：用户名或密码中的 / ? # 须写成百分号编码"},
        {"http://user:p#w@proxy.lan:8080", "代理地址无法识别 http://proxy.lan:8080：Port number was not a decimal number between 0 and 65535"},
        {"ftp://proxy.lan:21", "代理地址无法识别 ftp://proxy.lan:21：不支持的代理类型"},
    };
    for (const auto& c : cases) {
        const auto text = http::unusable_proxy_text(http::Proxy{c.address, "环境变量 http_proxy"});
        EXPECT_EQ(text.value_or(""), c.text) << c.address;
    }
    // What the system's setting names and the program cannot use is refused as such.
    const http::Proxy socks{"socks://s.lan:1080", "系统代理设置", "系统代理设置只支持HTTP代理"};
    EXPECT_EQ(http::unusable_proxy_text(socks).value_or(""), "代理地址无法识别 socks://s.lan:1080：系统代理设置只支持HTTP代理");
}

TEST(ProxyAddress, AnAddressThatCannotBeReadShowsNothingOfItsUserInformation) {
    for (const char* address : {"user:pa://s3cr3t@host:3128", "http://user:pa://s3cr3t@host:3128",
                                "us3r:s3cr3t@host:notaport", "http://us3r:p@s3cr3t/x@host:1"}) {
        const auto text = http::unusable_proxy_text(http::Proxy{address, "环境变量 https_proxy"});
        ASSERT_TRUE(text) << address;
        EXPECT_EQ(text->find("s3cr3t"), std::string::npos) << *text;
        EXPECT_EQ(text->find("pa:"), std::string::npos) << *text;
        EXPECT_EQ(text->find("us"), std::string::npos) << *text;
    }
}

}  // namespace
