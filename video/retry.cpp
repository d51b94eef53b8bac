/*
 * Repeats a request or a download after failures that may pass, waiting between attempts. An
 * Attempts object counts the retries and chooses each wait; with_retries() and
 * download_with_retries() loop around it. The time until which a host is held back is kept per
 * origin in the http layer, so transfers to the same host share it. Waits go through the context's
 * pause(), so a stop request ends them.
 */
#include "video/retry.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "http/retry.h"
#include "runlog/runlog.h"
#include "util/files.h"
#include "util/text.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

double jitter() {
    thread_local std::mt19937 random{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(random);
}

// A moment already past gives 0, so callers can read any positive result as time still to wait.
double seconds_until(SteadyClock::time_point when) {
    return std::max(0.0, std::chrono::duration<double>(when - SteadyClock::now()).count());
}

SteadyClock::time_point after_seconds(double seconds) {
    return SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

std::string seconds_text(double seconds) {
    char buf[32];
    // Whole numbers lose their decimal: 2.96 is within 0.05 of 3 and prints "3", while 2.5 prints
    // "2.5".
    if (std::abs(seconds - std::round(seconds)) < 0.05) std::snprintf(buf, sizeof buf, "%.0f", seconds);
    else std::snprintf(buf, sizeof buf, "%.1f", seconds);
    return buf;
}

// An empty origin marks a context without retries, and the methods below then leave host holds
// alone. The context is kept by reference and must outlive this object.
Attempts::Attempts(const TransferContext& context, const std::string& url)
    : context_(context), origin_(context.retries > 0 ? http::origin_of(url) : std::string()) {}

bool Attempts::wait_for_host() const {
    if (origin_.empty()) return !context_.stop_requested();
    // Another transfer may lengthen the hold while this one waits: look again after each wait.
    for (double wait; (wait = seconds_until(http::origin_free_at(origin_))) > 0;)
        if (!context_.pause(wait)) return false;
    return !context_.stop_requested();
}

// The first attempt is not counted: with retries = 2, failures pass at counts 0 and 1 and stop at
// 2, so at most three attempts run.
bool Attempts::may_retry(const http::Failure& failure) const {
    return retried_ < context_.retries && http::may_pass(failure);
}

bool Attempts::wait_before_retry(const http::Failure& failure, std::string_view what, std::string_view tail) {
    // Counted before the wait is computed, so the first retry uses backoff step 1 and is logged as
    // number 1.
    ++retried_;
    double wait = http::backoff_seconds(retried_, jitter());
    if (!failure.retry_after.empty())
        if (auto asked = http::retry_after_seconds(failure.retry_after, std::chrono::system_clock::now()))
            wait = *asked;
    // A host that says it is overloaded is spared by every transfer, not only this one.
    if (http::holds_host(failure.status) && !origin_.empty()) http::hold_origin(origin_, after_seconds(wait));
    // A hold set by another transfer may be longer than this wait: with 2 s here and 10 s left on
    // the host, the line logs 10 s and the pause lasts as long.
    if (!origin_.empty()) wait = std::max(wait, seconds_until(http::origin_free_at(origin_)));

    log_info("[WARN] " + std::string(what) + "（" + shown_escaped(failure.text) + "），" + seconds_text(wait) + " 秒后第 " +
                 std::to_string(retried_) + " 次重试" + shown_escaped(tail),
             context_.view);
    return context_.pause(wait) && wait_for_host();
}

std::optional<http::Failure> with_retries(const TransferContext& context, const std::string& url, std::string_view what,
                                          std::string_view tail,
                                          const std::function<std::optional<http::Failure>()>& attempt) {
    if (context.retries == 0) return attempt();
    const http::Failure stopped{"已停止", http::FailureKind::Stopped};
    Attempts attempts(context, url);
    if (!attempts.wait_for_host()) return stopped;
    for (;;) {
        auto failure = attempt();
        if (!failure || !attempts.may_retry(*failure)) return failure;
        if (!attempts.wait_before_retry(*failure, what, tail)) return stopped;
    }
}

DownloadResult download_with_retries(http::Client& client, const TransferContext& context, const std::string& video_url,
                                     const std::filesystem::path& save_path, FileClaim& claim, const SizeCheck& check) {
    if (context.retries == 0) return download_video(client, context, video_url, save_path, claim, check);
    Attempts attempts(context, video_url);
    bool waited = attempts.wait_for_host();
    for (;;) {
        if (!waited) {
            log_info("[WARN] 下载已停止，下次可继续下载：" + path_to_utf8(save_path), context.view);
            return {DownloadOutcome::Stopped, std::nullopt};
        }
        // Set only when the callback grants a retry; that attempt's result is then dropped and the
        // loop goes on. It is fresh in every round, so an earlier failure cannot cause another
        // retry.
        std::optional<http::Failure> retrying;
        const DownloadResult result =
            download_video(client, context, video_url, save_path, claim, check, [&](const http::Failure& failure) {
                if (!attempts.may_retry(failure)) return false;
                retrying = failure;
                return true;
            });
        if (!retrying) return result;
        waited = attempts.wait_before_retry(*retrying, "下载失败", "：" + video_url);
    }
}
