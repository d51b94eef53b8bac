/*
 * Splits and joins addresses through libcurl's URL API. Each entry point has read_url parse the
 * address into an owned CURLU handle, then takes copies of the pieces it needs with part_of. The
 * handle lives only as long as that call, so calls share no state and the returned strings stay
 * valid after it is freed.
 */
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

std::optional<std::string> part_of(CURLU* parsed, CURLUPart what, unsigned int flags) {
    char* raw = nullptr;
    if (curl_url_get(parsed, what, &raw, flags) != CURLUE_OK || !raw) return std::nullopt;
    // Owned before the copy is made, so libcurl's buffer is freed even if building the string
    // throws.
    std::unique_ptr<char, CurlTextDeleter> owned(raw);
    return std::string(owned.get());
}

std::unique_ptr<CURLU, UrlDeleter> read_url(std::string_view url) {
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return nullptr;
    return parsed;
}

}  // namespace

std::optional<std::string> url_path(std::string_view url) {
    const auto parsed = read_url(url);
    if (!parsed) return std::nullopt;
    return part_of(parsed.get(), CURLUPART_PATH, 0).value_or("/");
}

std::optional<std::string> resolve_url(std::string_view base, std::string_view reference) {
    const auto parsed = read_url(base);
    // Setting a URL on a handle that already holds one resolves it against the first: with a base
    // path "/x/y", the reference "z" leads to "/x/z", while a whole address replaces the base.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(reference).c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return part_of(parsed.get(), CURLUPART_URL, 0);
}

std::optional<UrlParts> url_parts(std::string_view url) {
    const auto parsed_url = read_url(url);
    if (!parsed_url) return std::nullopt;
    CURLU* parsed = parsed_url.get();
    auto part = [&](CURLUPart what, unsigned int flags) { return part_of(parsed, what, flags); };
    auto scheme = part(CURLUPART_SCHEME, 0);
    auto host = part(CURLUPART_HOST, 0);
    // With CURLU_DEFAULT_PORT an https address that names no port gives "443" here.
    const auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    auto path = part(CURLUPART_PATH, 0);
    if (!scheme || !host || host->empty()) return std::nullopt;
    if (host->size() > 2 && host->front() == '[' && host->back() == ']') *host = host->substr(1, host->size() - 2);
    return UrlParts{ascii_lower(*scheme), std::move(*host), port ? std::atoi(port->c_str()) : 0,
                    path && path->starts_with('/') ? std::move(*path) : std::string("/")};
}

}  // namespace http
