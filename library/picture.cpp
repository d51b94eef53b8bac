/*
 * Fetches one picture into memory and picks a file extension from the answer's type. The settings
 * are checked first, then a single request is built and handed to with_retries, whose callback
 * runs the request and judges the answer. Nothing is written to disk here.
 */
#include "library/picture.h"

#include "util/text.h"
#include "video/retry.h"

namespace {

// The extension for a Content-Type; nullopt for an answer that is not a picture. An answer
// without a type is taken for the JPEG that covers are.
std::optional<std::string> extension_of(const http::ResponseHead& head) {
    const auto types = head.values("Content-Type");
    if (types.empty()) return ".jpg";
    // The last header counts when there are several. Parameters are cut off, so "Image/PNG; q=1"
    // becomes "image/png"; without a semicolon the whole value is kept.
    std::string type = ascii_lower(types.back());
    type = trim_white_space(type.substr(0, type.find(';')));
    if (type == "image/png") return ".png";
    if (type == "image/webp") return ".webp";
    // Other picture types, such as image/gif, and answers with no definite type also go under
    // ".jpg".
    if (type.starts_with("image/") || type == "application/octet-stream" || type.empty()) return ".jpg";
    return std::nullopt;
}

}  // namespace

std::variant<Picture, http::Failure> fetch_picture(const TransferContext& context, http::Client& client,
                                                   const std::string& url) {
    const auto settings = context.settings();
    // A setting may hold a failure instead of a value. Returning it here is what lets the std::get
    // calls below succeed.
    if (const auto* f = std::get_if<http::Failure>(&settings->user_agent)) return *f;
    if (const auto* f = std::get_if<http::Failure>(&settings->timeout)) return *f;
    http::Request request;
    request.url = url;
    request.headers = std::get<std::vector<http::Header>>(settings->user_agent);
    request.timeout_seconds = std::get<double>(settings->timeout);
    request.stop = context.stop;
    Picture picture;
    // The callback returns nullopt for success and a failure otherwise. It fills `picture` only
    // after every check has passed, so a failed attempt leaves nothing in it.
    auto failure = with_retries(context, url, "封面下载失败", "：" + url, [&]() -> std::optional<http::Failure> {
        auto fetched = client.fetch(request, MAX_PICTURE_BYTES);
        if (auto* f = std::get_if<http::Failure>(&fetched)) return *f;
        const http::Response& response = std::get<http::Response>(fetched);
        const long status = response.head.status;
        if (status < 200 || status > 299) {
            const auto retry_after = response.head.values("Retry-After");
            return http::Failure{"HTTP状态码 " + std::to_string(status), http::FailureKind::Other, status,
                                 retry_after.empty() ? std::string() : retry_after.back()};
        }
        const auto extension = extension_of(response.head);
        // extension_of refuses only when a Content-Type was present, so back() has a value to
        // show.
        if (!extension) return http::Failure{"服务器返回的不是图片：" + response.head.values("Content-Type").back()};
        if (response.body.empty()) return http::Failure{"服务器返回的图片为空"};
        picture = Picture{response.body, *extension};
        return std::nullopt;
    });
    if (failure) return *failure;
    return picture;
}
