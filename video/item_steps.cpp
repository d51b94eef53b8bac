#include "video/item_steps.h"

#include <algorithm>

#include "feed/title.h"
#include "runlog/runlog.h"
#include "util/files.h"
#include "util/text.h"
#include "video/file_claim.h"
#include "video/observer.h"
#include "video/probe.h"
#include "video/retry.h"

namespace {

// An untitled video's name carries the time of the run that first saw it; later runs find
// that file again by its id instead of starting a new one each time (the earliest, if
// several were left by older versions).
std::string existing_untitled_name(const std::filesystem::path& save_dir, const ItemPlan& plan) {
    const auto frame = untitled_frame(plan);
    if (!frame) return plan.file_name;  // a title cut to fit
    const std::string head = frame->before + std::string(UNTITLED_PREFIX);
    const std::string& tail = frame->after;  // by default "_{id}.mp4"
    std::optional<std::pair<std::uint64_t, std::string>> earliest;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(save_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = path_to_utf8(it->path().filename());
        if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail)) continue;
        const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
        if (digits.size() > 19 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::uint64_t time = std::stoull(digits);
        if (!earliest || time < earliest->first) earliest.emplace(time, name);
    }
    return earliest ? earliest->second : plan.file_name;
}

}  // namespace

ItemResult handle_planned_item(const TransferContext& context, http::Client& client, const ItemPlan& plan,
                               const std::filesystem::path& save_dir) {
    if (plan.action == ItemPlan::Action::NoAddress) {
        log_info("[WARN] 无视频链接，跳过：" + shown_escaped(plan.video_title), context.view);
        return {};
    }
    if (plan.action == ItemPlan::Action::NoUrl) return {};
    ItemResult result;
    result.file_name = plan.untitled ? existing_untitled_name(save_dir, plan) : plan.file_name;
    const std::filesystem::path save_path = save_dir / path_from_utf8(result.file_name);

    std::error_code ec;
    // Nobody may point a video's name elsewhere: a link there is never written through.
    const std::string at_a_link = "文件名处是符号链接，为安全起见不写入：" + result.file_name;
    if (is_link(save_path)) throw ItemFailure{at_a_link};

    const auto pass_over = [&] {
        log_info("[WARN] 该视频正在由另一个任务下载，跳过：" + result.file_name, context.view);
        result.outcome = ItemOutcome::Busy;
        return result;
    };
    FileClaim claim(save_path);
    switch (claim.outcome()) {
        case FileLock::Outcome::Link: throw ItemFailure{at_a_link};
        case FileLock::Outcome::Unlockable:
            // Nobody can hold the file there: two runs could write it at once.
            log_info("[WARN] 保存目录所在的文件系统不支持文件锁，为安全起见不写入：" + result.file_name, context.view);
            result.outcome = ItemOutcome::Failed;
            return result;
        case FileLock::Outcome::Failed:
            throw ItemFailure{"无法打开文件：" + errno_text(claim.error()) + "：" + result.file_name};
        default: break;
    }
    const bool exists = std::filesystem::exists(save_path, ec);
    // A file made since the claim found none is another transfer's, about to be claimed by it.
    if (claim.busy() || (claim.missing() && exists)) return pass_over();
    SizeCheck check;
    if (exists) {
        const std::uint64_t file_size = std::filesystem::file_size(save_path, ec);
        if (ec) throw ItemFailure{"无法读取文件大小：" + error_text(ec)};
        std::optional<std::uint64_t> total_size;
        try {
            total_size = probe_size(context, client, plan.video_url);
        } catch (const ProbeStopped&) {
            result.outcome = ItemOutcome::Stopped;
            return result;
        }
        if (total_size && file_size == *total_size) {
            // Found whole, the file may be recorded as such: it reaches the disk first.
            if (context.flush_whole_files) {
                if (auto error = flush_claimed_file(claim)) throw ItemFailure{*error + "：" + result.file_name};
            }
            log_info("[OK] 已完整下载，跳过：" + result.file_name, context.view);
            result.whole_size = file_size;
            return result;
        }
        check.size_unknown = !total_size;
        check.video_size = total_size;
    }
    const DownloadResult download = download_with_retries(client, context, plan.video_url, save_path, claim, check);
    result.whole_size = download.whole_size;
    switch (download.outcome) {
        case DownloadOutcome::Busy: return pass_over();
        case DownloadOutcome::Complete:
            if (context.observer) context.observer->video_saved();
            result.outcome = ItemOutcome::Counted;
            break;
        case DownloadOutcome::Stopped: result.outcome = ItemOutcome::Stopped; break;
        case DownloadOutcome::Failed:
        case DownloadOutcome::Incomplete: result.outcome = ItemOutcome::Failed; break;
        case DownloadOutcome::AlreadyComplete: break;
    }
    return result;
}
