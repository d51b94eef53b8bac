#include "crawl/crawl.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "config/config.h"
#include "crawl/config_values.h"
#include "crawl/feed_item.h"
#include "crawl/feed_json.h"
#include "runlog/runlog.h"
#include "util/files.h"

namespace {

struct PageFailure {
    std::string text;
};

template <typename T>
T value_or_fail(std::variant<T, http::Failure> v) {
    if (auto* f = std::get_if<http::Failure>(&v)) throw PageFailure{f->text};
    return std::get<T>(std::move(v));
}

Json request_page(http::Client& client, const std::string& user_id, const Json& pcursor) {
    const auto config = config_in_force();
    http::Request request;
    request.method = http::Method::Post;
    request.url = value_or_fail(api_url_of(*config));
    request.headers = value_or_fail(feed_headers(*config));
    request.timeout_seconds = value_or_fail(timeout_of(*config));
    request.body = feed_request_body(user_id, pcursor);
    request.follow_redirects = true;
    request.decode_content = true;

    auto fetched = client.fetch(request, MAX_FEED_BODY);
    if (auto* f = std::get_if<http::Failure>(&fetched)) throw PageFailure{f->text};
    const http::Response& response = std::get<http::Response>(fetched);
    if (response.head.status >= 400 && response.head.status <= 599)
        throw PageFailure{"HTTP状态码 " + std::to_string(response.head.status)};
    const auto content_type = response.head.values("Content-Type");
    auto parsed = parse_feed_body(response.body, content_type.empty() ? "" : content_type.back());
    if (auto* f = std::get_if<ParseFailure>(&parsed)) throw PageFailure{f->text};
    return std::get<Json>(std::move(parsed));
}

enum class LoopEnd { Stop, NextPage };

}  // namespace

void crawl_kuaishou_videos(const std::string& user_id, long long max_pages, LogView* text_widget) {
    const LoadResult loaded = load_config(user_id);
    log_info(loaded.message, text_widget);
    if (!loaded.ok) return;

    const std::string save_dir = (*loaded.config)["save_dir"].get<std::string>();
    const std::filesystem::path save_path = path_from_utf8(save_dir);
    std::error_code ec;
    if (!std::filesystem::exists(save_path, ec)) {
        std::filesystem::create_directories(save_path, ec);
        if (ec) {
            log_info("[ERR] 保存目录创建失败：" + save_dir + "（" + ec.message() + "）", text_widget);
            return;
        }
        log_info("[OK] 保存目录创建成功：" + save_dir, text_widget);
    } else {
        log_info("[OK] 保存目录已存在：" + save_dir, text_widget);
    }

    http::Client client;
    ItemContext items{client, save_path, 1, text_widget};
    Json pcursor = "";
    long long total_video = 0;

    for (long long& page_num = items.page_num;; ++page_num) {
        try {
            log_info("\n===== 第 " + std::to_string(page_num) + " 页请求 ===== pcursor=" + cursor_text(pcursor), text_widget);
            const Json response = request_page(client, user_id, pcursor);

            if (!result_is_one(response)) {
                log_info("[ERR] 接口返回异常：" + render_response(response), text_widget);
                break;
            }
            if (member_is_blank(response, "feeds")) {
                log_info("[INFO] 已无更多视频，爬取结束", text_widget);
                break;
            }
            const Json& feeds = response["feeds"];
            if (!feeds.is_array()) throw PageFailure{"feeds 不是数组"};
            for (std::size_t position = 0; position < feeds.size(); ++position) {
                try {
                    if (handle_feed_item(items, feeds[position], position)) ++total_video;
                } catch (const ItemFailure& f) {
                    log_info("[WARN] 解析视频失败：" + f.text, text_widget);
                } catch (const std::exception& e) {
                    log_info(std::string("[WARN] 解析视频失败：") + e.what(), text_widget);
                }
            }

            const auto next = response.find("pcursor");
            pcursor = next == response.end() ? Json("") : *next;
            if (is_blank(pcursor)) {
                log_info("[INFO] 无下一页游标，爬取结束", text_widget);
                break;
            }
            if (max_pages > 0 && page_num >= max_pages) {
                log_info("[INFO] 已达到最大页数 " + std::to_string(max_pages) + "，爬取结束", text_widget);
                break;
            }
            const auto config = config_in_force();
            // Capped far beyond any sensible pause, so the conversion to the clock's ticks stays in range.
            const double interval = std::min(value_or_fail(interval_of(*config)), 1e9);
            std::this_thread::sleep_for(std::chrono::duration<double>(interval));
        } catch (const PageFailure& f) {
            log_info("[ERR] 第 " + std::to_string(page_num) + " 页请求失败：" + f.text, text_widget);
            break;
        } catch (const std::exception& e) {
            log_info("[ERR] 第 " + std::to_string(page_num) + " 页请求失败：" + e.what(), text_widget);
            break;
        }
    }
    log_info("\n[DONE] 爬取完成！累计完整下载视频 " + std::to_string(total_video) + " 个，保存路径：" + save_dir,
             text_widget);
}
