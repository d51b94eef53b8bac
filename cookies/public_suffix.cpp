#include "cookies/public_suffix.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::string_view TOP_LEVEL[] = {
    "com", "net", "org", "edu", "gov", "mil", "int", "info", "biz", "name", "pro", "mobi", "asia", "tel",
    "xyz", "top", "site", "online", "club", "shop", "store", "app", "dev", "io", "co", "me", "tv", "cc",
    "ws", "ai", "ly", "gg", "to", "fm", "im", "la", "so", "sh", "ac", "cn", "hk", "mo", "tw", "jp",
    "kr", "sg", "my", "th", "vn", "id", "ph", "in", "uk", "us", "ca", "au", "nz", "de", "fr", "nl",
    "be", "ch", "at", "it", "es", "pt", "se", "no", "fi", "dk", "pl", "cz", "ru", "ua", "tr", "br", "eu",
};

constexpr std::string_view BELOW_TOP_LEVEL[] = {
    // Registries' second levels.
    "com.cn", "net.cn", "org.cn", "gov.cn", "edu.cn", "ac.cn", "com.hk", "net.hk", "org.hk", "edu.hk",
    "gov.hk", "idv.hk", "com.mo", "com.tw", "net.tw", "org.tw", "edu.tw", "gov.tw", "idv.tw", "co.jp",
    "ne.jp", "or.jp", "ac.jp", "go.jp", "co.kr", "or.kr", "ne.kr", "go.kr", "com.sg", "edu.sg", "com.my",
    "co.th", "com.vn", "co.id", "com.ph", "co.in", "co.uk", "org.uk", "me.uk", "ac.uk", "gov.uk",
    "ltd.uk", "plc.uk", "net.uk", "com.au", "net.au", "org.au", "edu.au", "gov.au", "co.nz", "com.br",
    "com.mx", "com.ar", "com.tr", "co.za", "com.ua", "com.ru",
    // Hosting platforms' shared domains.
    "github.io", "gitlab.io", "pages.dev", "workers.dev", "vercel.app", "netlify.app", "web.app",
    "firebaseapp.com", "herokuapp.com", "blogspot.com", "appspot.com", "azurewebsites.net",
    "cloudfront.net", "s3.amazonaws.com", "fly.dev", "glitch.me", "onrender.com", "repl.co",
    "myshopify.com", "wixsite.com", "ngrok.io",
};

template <std::size_t N>
bool listed(const std::string_view (&list)[N], std::string_view domain) {
    return std::find(std::begin(list), std::end(list), domain) != std::end(list);
}

}  // namespace

bool is_public_suffix(std::string_view domain) {
    if (domain.ends_with('.')) domain.remove_suffix(1);  // "com." is the same name as "com"
    return listed(TOP_LEVEL, domain) || listed(BELOW_TOP_LEVEL, domain);
}
