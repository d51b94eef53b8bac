#include "video/probe.h"

#include "feed/item_plan.h"
#include "video/retry.h"

namespace {

template <typename T>
T value_or_fail(const std::variant<T, http::Failure>& v) {
    if (auto* f = std::get_if<http::Failure>(&v)) throw ItemFailure{f->text};
    return std::get<T>(v);
}

}  // namespace

std::optional<std::uint64_t> probe_size(const TransferContext& context, http::Client& client, const std::string& video_url) {
    const auto settings = context.settings();
    http::Request request;
    request.method = http::Method::Head;
    request.url = video_url;
    request.headers = value_or_fail(settings->user_agent);
    request.timeout_seconds = value_or_fail(settings->timeout);
    request.follow_redirects = false;
    request.stop = context.stop;
    std::optional<std::uint64_t> size;
    std::optional<std::string> length_error;
    // The probe looks at no status, so only a network failure is tried again.
    auto failure = with_retries(context, video_url, "文件大小探测失败", "：" + video_url, [&] {
        return client.stream(
            request,
            [&](const http::ResponseHead& head) -> std::optional<std::string> {
                auto length = http::content_length(head);
                if (auto* f = std::get_if<http::Failure>(&length)) length_error = f->text;
                else if (head.status >= 200 && head.status <= 299) size = std::get<std::optional<std::uint64_t>>(length);
                // A length of 0 tells nothing about a video (a host that answers HEAD without
                // the body's size says 0): a file of any size would pass for complete.
                if (size == 0u) size.reset();
                return std::nullopt;
            },
            [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    });
    if (failure && failure->kind == http::FailureKind::Stopped) throw ProbeStopped{};
    if (failure) throw ItemFailure{"文件大小探测失败：" + failure->text};
    if (length_error) throw ItemFailure{"文件大小探测失败：" + *length_error};
    return size;
}
