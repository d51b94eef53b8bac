#include "crawl/feed_item.h"

#include <algorithm>

#include "crawl/download.h"
#include "crawl/file_claim.h"
#include "crawl/file_name.h"
#include "crawl/observer.h"
#include "crawl/retry.h"
#include "crawl/session.h"
#include "crawl/sync.h"
#include "crawl/title.h"
#include "runlog/runlog.h"
#include "util/files.h"

namespace {

struct ProbeStopped {};

template <typename T>
T value_or_fail(const std::variant<T, http::Failure>& v) {
    if (auto* f = std::get_if<http::Failure>(&v)) throw ItemFailure{f->text};
    return std::get<T>(v);
}

// The size the video host announces for a file, from a HEAD request that follows no
// redirect: nullopt when the answer is not a success or carries no Content-Length, so that
// the download request itself must decide.
std::optional<std::uint64_t> probe_size(const CrawlSession& session, http::Client& client, const std::string& video_url) {
    const auto settings = session.settings();
    http::Request request;
    request.method = http::Method::Head;
    request.url = video_url;
    request.headers = value_or_fail(settings->user_agent);
    request.timeout_seconds = value_or_fail(settings->timeout);
    request.follow_redirects = false;
    request.stop = session.options.stop;
    std::optional<std::uint64_t> size;
    std::optional<std::string> length_error;
    // The probe looks at no status, so only a network failure is tried again.
    auto failure = with_retries(session, video_url, "文件大小探测失败", "：" + video_url, [&] {
        return client.stream(
            request,
            [&](const http::ResponseHead& head) -> std::optional<std::string> {
                auto length = http::content_length(head);
                if (auto* f = std::get_if<http::Failure>(&length)) length_error = f->text;
                else if (head.status >= 200 && head.status <= 299) size = std::get<std::optional<std::uint64_t>>(length);
                return std::nullopt;
            },
            [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    });
    if (failure && failure->kind == http::FailureKind::Stopped) throw ProbeStopped{};
    if (failure) throw ItemFailure{"文件大小探测失败：" + failure->text};
    if (length_error) throw ItemFailure{"文件大小探测失败：" + *length_error};
    return size;
}

// An untitled video's name carries the time of the run that first saw it; later runs find
// that file again by its id instead of starting a new one each time (the earliest, if
// several were left by older versions).
std::string existing_untitled_name(const std::filesystem::path& save_dir, const ItemPlan& plan) {
    if (!plan.file_name.starts_with(plan.video_title)) return plan.file_name;  // a title cut to fit
    const std::string tail = plan.file_name.substr(plan.video_title.size());  // "_{id}.mp4"
    std::optional<std::pair<std::uint64_t, std::string>> earliest;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(save_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = path_to_utf8(it->path().filename());
        if (name.size() <= UNTITLED_PREFIX.size() + tail.size() || !name.starts_with(UNTITLED_PREFIX) ||
            !name.ends_with(tail))
            continue;
        const std::string digits = name.substr(UNTITLED_PREFIX.size(), name.size() - UNTITLED_PREFIX.size() - tail.size());
        if (digits.size() > 19 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::uint64_t time = std::stoull(digits);
        if (!earliest || time < earliest->first) earliest.emplace(time, name);
    }
    return earliest ? earliest->second : plan.file_name;
}

const Json& member(const Json& object, const char* name) {
    static const Json null_value;
    const auto it = object.find(name);
    return it == object.end() ? null_value : *it;
}

}  // namespace

ItemPlan plan_feed_item(const Json& item, long long page_num, std::size_t position) {
    if (!item.is_object()) throw ItemFailure{"视频条目不是JSON对象"};
    const auto photo_it = item.find("photo");
    static const Json empty_object = Json::object();
    const Json& photo = photo_it == item.end() ? empty_object : *photo_it;
    if (!photo.is_object()) throw ItemFailure{"photo 不是JSON对象"};

    ItemPlan plan;
    plan.element = &item;
    const auto caption_it = photo.find("caption");
    if (caption_it != photo.end() && !caption_it->is_string()) throw ItemFailure{"caption 不是文本"};
    plan.video_title = clean_title_text(caption_it == photo.end() ? "" : caption_it->get<std::string>());
    plan.untitled = plan.video_title.empty();
    if (plan.untitled) plan.video_title = untitled_title();

    const auto id_it = photo.find("id");
    const std::string video_id = id_it == photo.end()
                                     ? "video_" + std::to_string(page_num) + "_" + std::to_string(position)
                                     : id_text(*id_it);

    const Json* video_urls = &member(photo, "photoUrls");
    if (is_blank(*video_urls)) video_urls = &member(photo, "photoH265Urls");
    if (is_blank(*video_urls)) {
        plan.action = ItemPlan::Action::NoAddress;
        return plan;
    }
    if (!video_urls->is_array()) throw ItemFailure{"视频地址列表不是数组"};
    const Json& first = (*video_urls)[0];
    if (!first.is_object()) throw ItemFailure{"视频地址记录不是JSON对象"};
    const Json& url = member(first, "url");
    if (is_blank(url)) {
        plan.action = ItemPlan::Action::NoUrl;
        return plan;
    }
    if (!url.is_string()) throw ItemFailure{"视频地址不是文本"};
    plan.video_url = url.get<std::string>();

    auto file_name = video_file_name(plan.video_title, video_id);
    if (!file_name) throw ItemFailure{"视频ID过长，无法组成有效的文件名"};
    plan.file_name = std::move(*file_name);
    plan.action = ItemPlan::Action::Fetch;
    return plan;
}

ItemOutcome handle_feed_item(const CrawlSession& session, http::Client& client, const Json& item, long long page_num,
                             std::size_t position) {
    return handle_planned_item(session, client, plan_feed_item(item, page_num, position));
}

ItemOutcome handle_planned_item(const CrawlSession& session, http::Client& client, const ItemPlan& plan) {
    if (plan.action == ItemPlan::Action::NoAddress) {
        log_info("[WARN] 无视频链接，跳过：" + plan.video_title, session.view());
        return ItemOutcome::NotCounted;
    }
    if (plan.action == ItemPlan::Action::NoUrl) return ItemOutcome::NotCounted;
    const std::string file_name = plan.untitled ? existing_untitled_name(session.save_path, plan) : plan.file_name;
    const std::filesystem::path save_path = session.save_path / path_from_utf8(file_name);

    std::error_code ec;
    // Nobody may point a video's name elsewhere: a link there is never written through.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(save_path, ec)))
        throw ItemFailure{"文件名处是符号链接，为安全起见不写入：" + file_name};

    const FileClaim claim(save_path);
    if (claim.busy()) {
        log_info("[WARN] 该视频正在由另一个任务下载，跳过：" + file_name, session.view());
        return ItemOutcome::NotCounted;
    }
    bool size_unknown = false;
    if (std::filesystem::exists(save_path, ec)) {
        const std::uint64_t file_size = std::filesystem::file_size(save_path, ec);
        if (ec) throw ItemFailure{"无法读取文件大小：" + error_text(ec)};
        std::optional<std::uint64_t> total_size;
        try {
            total_size = probe_size(session, client, plan.video_url);
        } catch (const ProbeStopped&) {
            return ItemOutcome::Stopped;
        }
        if (total_size && (file_size == *total_size || *total_size == 0)) {
            log_info("[OK] 已完整下载，跳过：" + file_name, session.view());
            if (file_size == *total_size) note_complete_file(session, save_path, file_size);
            return ItemOutcome::NotCounted;
        }
        size_unknown = !total_size;
    }
    switch (download_with_retries(client, session, plan.video_url, save_path, size_unknown)) {
        case DownloadOutcome::Complete:
            if (CrawlObserver* observer = session.observer()) observer->video_saved();
            return ItemOutcome::Counted;
        case DownloadOutcome::Stopped: return ItemOutcome::Stopped;
        default: return ItemOutcome::NotCounted;
    }
}
