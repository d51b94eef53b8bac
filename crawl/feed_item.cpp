#include "crawl/feed_item.h"

#include "config/config.h"
#include "crawl/config_values.h"
#include "crawl/download.h"
#include "crawl/file_name.h"
#include "crawl/title.h"
#include "runlog/runlog.h"
#include "util/files.h"

namespace {

template <typename T>
T value_or_fail(std::variant<T, http::Failure> v) {
    if (auto* f = std::get_if<http::Failure>(&v)) throw ItemFailure{f->text};
    return std::get<T>(std::move(v));
}

// The size the video host announces for a file: 0 when it gives none.
std::uint64_t probe_size(ItemContext& ctx, const std::string& video_url) {
    const auto config = config_in_force();
    http::Request request;
    request.method = http::Method::Head;
    request.url = video_url;
    request.headers = value_or_fail(user_agent_header(*config));
    request.timeout_seconds = value_or_fail(timeout_of(*config));
    request.follow_redirects = false;
    std::uint64_t size = 0;
    std::optional<std::string> length_error;
    auto failure = ctx.client.stream(
        request,
        [&](const http::ResponseHead& head) -> std::optional<std::string> {
            auto length = http::content_length(head);
            if (auto* f = std::get_if<http::Failure>(&length)) length_error = f->text;
            else size = std::get<std::optional<std::uint64_t>>(length).value_or(0);
            return std::nullopt;
        },
        [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    if (failure) throw ItemFailure{"文件大小探测失败：" + failure->text};
    if (length_error) throw ItemFailure{"文件大小探测失败：" + *length_error};
    return size;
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
    const auto caption_it = photo.find("caption");
    if (caption_it != photo.end() && !caption_it->is_string()) throw ItemFailure{"caption 不是文本"};
    plan.video_title = clean_title(caption_it == photo.end() ? "" : caption_it->get<std::string>());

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

bool handle_feed_item(ItemContext& ctx, const Json& item, std::size_t position) {
    const ItemPlan plan = plan_feed_item(item, ctx.page_num, position);
    if (plan.action == ItemPlan::Action::NoAddress) {
        log_info("[WARN] 无视频链接，跳过：" + plan.video_title, ctx.text_widget);
        return false;
    }
    if (plan.action == ItemPlan::Action::NoUrl) return false;
    const std::filesystem::path save_path = ctx.save_dir / path_from_utf8(plan.file_name);

    std::error_code ec;
    if (std::filesystem::exists(save_path, ec)) {
        const std::uint64_t file_size = std::filesystem::file_size(save_path, ec);
        if (ec) throw ItemFailure{"无法读取文件大小：" + ec.message()};
        const std::uint64_t total_size = probe_size(ctx, plan.video_url);
        if (file_size == total_size || total_size == 0) {
            log_info("[OK] 已完整下载，跳过：" + plan.file_name, ctx.text_widget);
            return false;
        }
    }
    return download_video(ctx.client, plan.video_url, save_path, ctx.text_widget);
}
