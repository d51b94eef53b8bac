#include "http/url_parts.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

#include "util/text.h"

namespace http {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlTextDeleter {
    void operator()(char* p) const { curl_free(p); }
};

}  // namespace

std::optional<UrlParts> url_parts(std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto part = [&](CURLUPart what, unsigned int flags) -> std::optional<std::string> {
        char* raw = nullptr;
        if (curl_url_get(parsed.get(), what, &raw, flags) != CURLUE_OK || !raw) return std::nullopt;
        std::unique_ptr<char, CurlTextDeleter> owned(raw);
        return std::string(owned.get());
    };
    auto scheme = part(CURLUPART_SCHEME, 0);
    auto host = part(CURLUPART_HOST, 0);
    const auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto path = part(CURLUPART_PATH, 0);
    if (!scheme || !host || host->empty()) return std::nullopt;
    if (host->size() > 2 && host->front() == '[' && host->back() == ']') *host = host->substr(1, host->size() - 2);
    return UrlParts{ascii_lower(*scheme), std::move(*host), port ? std::atoi(port->c_str()) : 0,
                    path && path->starts_with('/') ? std::move(*path) : std::string("/")};
}

}  // namespace http
