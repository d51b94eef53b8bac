#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "http/http.h"
#include "video/download.h"
#include "video/transfer_context.h"

// The attempts of one request under the retry setting of its context. With no retries it does
// nothing at all: one attempt, no waiting, no hold-back of any host.
class Attempts {
public:
    Attempts(const TransferContext& context, const std::string& url);

    // Waits while the request's host holds every transfer back (it answered 429 or 503 with
    // a wait); false when a stop request comes first.
    [[nodiscard]] bool wait_for_host() const;

    // Whether `failure` earns another attempt: it may pass and attempts are left.
    [[nodiscard]] bool may_retry(const http::Failure& failure) const;

    // Before the next attempt: logs "[WARN] {what}（{reason}），{s} 秒后第 {k} 次重试{tail}",
    // holds the host back when the server asked for it, and waits. False when a stop request
    // comes first.
    [[nodiscard]] bool wait_before_retry(const http::Failure& failure, std::string_view what, std::string_view tail);

private:
    const TransferContext& context_;
    const std::string origin_;
    int retried_ = 0;
};

// Runs `attempt` until it succeeds, fails for good, or the attempts are used up; gives back
// the last failure (a Stopped one when a stop request came during a wait). `what` and `tail`
// frame the retry line as above.
[[nodiscard]] std::optional<http::Failure> with_retries(const TransferContext& context, const std::string& url,
                                                        std::string_view what, std::string_view tail,
                                                        const std::function<std::optional<http::Failure>()>& attempt);

// download_video, tried again after a failure that may pass: every attempt resumes from
// what is on disk with a Range request, under the same checks as the first.
DownloadResult download_with_retries(http::Client& client, const TransferContext& context, const std::string& video_url,
                                     const std::filesystem::path& save_path, FileClaim& claim, const SizeCheck& check);

// "1", "2.5": a wait as the retry line shows it.
std::string seconds_text(double seconds);
