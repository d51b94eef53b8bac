#include "crawl/crawl.h"

#include <algorithm>
#include <ctime>
#include <set>

#include "config/config.h"
#include "cookies/cookie_source.h"
#include "crawl/element_steps.h"
#include "crawl/file_names.h"
#include "crawl/page_workers.h"
#include "crawl/session.h"
#include "crawl/user_link.h"
#include "links/link_resolve.h"
#include "feed/feed_json.h"
#include "http/proxy.h"
#include "runlog/runlog.h"
#include "sync/sync_run.h"
#include "system/data_dir.h"
#include "util/files.h"
#include "util/stoppable_wait.h"
#include "util/text.h"
#include "video/observer.h"
#include "video/retry.h"

namespace {

// A feed page, connecting included, gets this many times `timeout` in all: a server that
// sends a byte now and then never lets the wait for more data run out, and would otherwise
// hold the crawl for as long as it likes.
constexpr double FEED_PAGE_DEADLINE_TIMEOUTS = 4;

struct PageFailure {
    std::string text;
};

// A stop request ends the walk.
struct CrawlStopped {};

template <typename T>
T value_or_fail(const std::variant<T, http::Failure>& v) {
    if (auto* f = std::get_if<http::Failure>(&v)) throw PageFailure{f->text};
    return std::get<T>(v);
}

Json request_page(const CrawlSession& session, http::Client& client, const Json& pcursor, long long page_num) {
    const auto settings = session.settings();
    http::Request request;
    request.method = http::Method::Post;
    request.url = value_or_fail(settings->api_url);
    request.headers = value_or_fail(settings->feed_headers);
    // Chosen for this address; libcurl leaves a Cookie header out when it follows a redirect to
    // another host or port, so the cookies never reach anyone else.
    if (session.cookies)
        request.headers = with_cookies(std::move(request.headers), *session.cookies, request.url, std::time(nullptr));
    request.timeout_seconds = value_or_fail(settings->timeout);
    request.deadline_seconds = FEED_PAGE_DEADLINE_TIMEOUTS * request.timeout_seconds;
    request.body = feed_request_body(session.options.user_id, pcursor);
    request.follow_redirects = true;
    request.decode_content = true;
    request.stop = session.options.stop;

    http::Response response;
    const auto failure = with_retries(session.transfers, request.url, "第 " + std::to_string(page_num) + " 页请求失败", "",
                                      [&]() -> std::optional<http::Failure> {
        auto fetched = client.fetch(request, MAX_FEED_BODY);
        if (auto* f = std::get_if<http::Failure>(&fetched)) return *f;
        response = std::get<http::Response>(std::move(fetched));
        const long status = response.head.status;
        if (status >= 400 && status <= 599) {
            const auto retry_after = response.head.values("Retry-After");
            return http::Failure{http::status_failure_text(response.head), http::FailureKind::Other, status,
                                 retry_after.empty() ? std::string() : retry_after.back()};
        }
        return std::nullopt;
    });
    if (failure && failure->kind == http::FailureKind::Stopped) throw CrawlStopped{};
    if (failure) throw PageFailure{failure->text};
    const auto content_type = response.head.values("Content-Type");
    auto parsed = parse_feed_body(response.body, content_type.empty() ? "" : content_type.back());
    if (auto* f = std::get_if<ParseFailure>(&parsed)) throw PageFailure{f->text};
    return std::get<Json>(std::move(parsed));
}

// The login check: the first page, asked for as a crawl asks for it, and one line.
void check_first_page(const CrawlSession& session, CrawlResult& result) {
    http::Client client;
    const std::string& id = session.options.user_id;
    result.page_num = 1;
    try {
        const Json response = request_page(session, client, "", 1);
        if (!result_is_one(response)) {
            const auto code = response.is_object() ? response.find("result") : response.end();
            const std::string shown = code == response.end() ? "无" : code->dump(-1, ' ', false, Json::error_handler_t::replace);
            result.check_line = "[ERR] 接口返回异常（result=" + shown + "），Cookie 可能已过期或未登录：" + id;
            result.end = CrawlEnd::ServiceError;
        } else {
            const auto feeds = response.find("feeds");
            const size_t count = feeds != response.end() && feeds->is_array() ? feeds->size() : 0;
            result.check_line = "[OK] 登录有效：" + id + " 第 1 页有 " + std::to_string(count) + " 个视频";
        }
    } catch (const PageFailure& f) {
        result.check_line = "[ERR] 第 1 页请求失败：" + f.text;
        result.end = CrawlEnd::PageFailed;
    } catch (const CrawlStopped&) {
        result.end = CrawlEnd::Stopped;
        return;
    }
    log_info(result.check_line, session.view());
}

// Takes the save folder from the crawl's own load; false when it cannot be had.
bool prepare_save_dir(const CrawlSession& session) {
    std::error_code ec;
    if (std::filesystem::exists(session.save_path, ec)) {
        // Something else in the folder's place (a file, a device) would fail every video: the
        // crawl cannot start, and what is there stays untouched.
        if (!std::filesystem::is_directory(session.save_path, ec)) {
            log_info("[ERR] 保存目录创建失败：" + session.save_dir + "（该路径已存在，但不是文件夹）", session.view());
            return false;
        }
        log_info("[OK] 保存目录已存在：" + session.save_dir, session.view());
        return true;
    }
    std::filesystem::create_directories(session.save_path, ec);
    if (ec) {
        log_info("[ERR] 保存目录创建失败：" + session.save_dir + "（" + error_text(ec) + "）", session.view());
        return false;
    }
    log_info("[OK] 保存目录创建成功：" + session.save_dir, session.view());
    return true;
}

// Walks the feed page by page until one of the five ends (or a stop), keeping in `result`
// how it ended and what became of the videos.
void walk_pages(const CrawlSession& session, std::vector<std::unique_ptr<http::Client>>& clients, CrawlResult& result) {
    http::Client& client = *clients.front();  // the feed's, and the only one with one video at a time
    LogView* view = session.view();
    const long long max_pages = session.options.max_pages;
    Json pcursor = "";
    long long& total_video = result.saved;
    // Every cursor this crawl has asked with, as JSON text (a number and its text are two
    // cursors). A feed that hands one back would be walked for ever.
    std::set<std::string> asked;
    FileNames names;
    const auto cursor_key = [](const Json& cursor) { return cursor.dump(-1, ' ', false, Json::error_handler_t::replace); };

    for (long long page_num = 1;; ++page_num) {
        result.page_num = page_num;
        try {
            log_info("\n===== 第 " + std::to_string(page_num) + " 页请求 ===== pcursor=" + cursor_text(pcursor), view);
            asked.insert(cursor_key(pcursor));
            const Json response = request_page(session, client, pcursor, page_num);

            if (!result_is_one(response)) {
                log_info("[ERR] 接口返回异常：" + render_response(response), view);
                result.end = CrawlEnd::ServiceError;
                break;
            }
            if (member_is_blank(response, "feeds")) {
                // An empty page that still names a next page (a throttled or broken answer in
                // the middle of the feed) has not shown that the feed ends there.
                const auto next = response.find("pcursor");
                if (next != response.end() && !is_blank(*next)) {
                    log_info("[WARN] 本页没有视频，却仍有下一页游标，视频列表未结束，爬取结束：" + cursor_text(*next), view);
                    result.end = CrawlEnd::EmptyPageWithCursor;
                    break;
                }
                log_info("[INFO] 已无更多视频，爬取结束", view);
                if (session.sync) session.sync->reached_end();
                break;
            }
            const Json& feeds = response["feeds"];
            if (!feeds.is_array()) throw PageFailure{"feeds 不是数组"};
            if (session.sync) session.sync->start_page();
            if (clients.size() > 1) {
                const PageWork work = handle_page_at_once(session, clients, names, feeds, page_num);
                total_video += work.counted;
                result.failed += work.failed;
                result.busy += work.busy;
                if (work.stopped) throw CrawlStopped{};
            }
            for (std::size_t position = 0; clients.size() == 1 && position < feeds.size(); ++position) {
                if (session.stop_requested()) throw CrawlStopped{};
                const Planned planned = plan_element(session, names, feeds[position], page_num, position);
                switch (handle_element(session, client, planned)) {
                    case ItemOutcome::Counted: ++total_video; break;
                    case ItemOutcome::NotCounted: break;
                    case ItemOutcome::Failed: ++result.failed; break;
                    case ItemOutcome::Busy: ++result.busy; break;
                    case ItemOutcome::Stopped: throw CrawlStopped{};
                }
            }
            if (session.sync && session.sync->page_ends_sync()) {
                log_info("[INFO] 本页视频均已下载，同步结束", view);
                session.sync->reached_end();
                result.end = CrawlEnd::SyncStop;
                break;
            }

            const auto next = response.find("pcursor");
            pcursor = next == response.end() ? Json("") : *next;
            if (is_blank(pcursor)) {
                log_info("[INFO] 无下一页游标，爬取结束", view);
                if (session.sync) session.sync->reached_end();
                break;
            }
            if (max_pages > 0 && page_num >= max_pages) {
                log_info("[INFO] 已达到最大页数 " + std::to_string(max_pages) + "，爬取结束", view);
                result.end = CrawlEnd::PageLimit;
                break;
            }
            if (asked.contains(cursor_key(pcursor))) {
                log_info("[WARN] 下一页游标已请求过，为避免无限循环，爬取结束：" + cursor_text(pcursor), view);
                result.end = CrawlEnd::CursorRepeated;
                break;
            }
            if (!pause_for_interval(value_or_fail(session.settings()->interval), session.options.stop))
                throw CrawlStopped{};
        } catch (const PageFailure& f) {
            log_info("[ERR] 第 " + std::to_string(page_num) + " 页请求失败：" + shown_escaped(f.text), view);
            result.end = CrawlEnd::PageFailed;
            break;
        } catch (const CrawlStopped&) {
            throw;
        } catch (const std::exception& e) {
            log_info("[ERR] 第 " + std::to_string(page_num) + " 页请求失败：" + shown_escaped(e.what()), view);
            result.end = CrawlEnd::PageFailed;
            break;
        }
    }
}

// Names the proxy that the feed's requests go through, so that a run shows which one it used;
// nothing when they go direct.
void log_proxy(const CrawlSession& session) {
    const auto settings = session.settings();
    const auto* api_url = std::get_if<std::string>(&settings->api_url);
    if (!api_url) return;
    if (const auto proxy = http::proxy_in_use(*api_url, session.options.stop))
        log_info("[INFO] 使用代理服务器：" + http::proxy_shown(proxy->address) + "（来自" + proxy->origin + "）",
                 session.view());
}

}  // namespace

CrawlResult crawl_kuaishou_videos(const CrawlOptions& given) {
    CrawlResult result;
    // A link given for the user is followed to the id first: the configuration's templates and
    // the save folder take the id.
    CrawlOptions options = given;
    const UserIdOutcome who = user_id_of(given.user_id, [&] { return link_request_from_config(given.stop, given.text_widget); });
    if (!who.id) {
        if (!who.error.empty()) log_info(who.error, given.text_widget);
        result.end = CrawlEnd::LinkFailed;
        return result;
    }
    if (!who.resolved_line.empty()) log_info(who.resolved_line, given.text_widget);
    options.user_id = *who.id;

    // Whether the crawl starts at all is decided here: it needs its configuration and, when a
    // cookie source is named, cookies for the feed that have not all expired.
    const LoadResult loaded = load_config(options.user_id);
    if (!options.check_only || !loaded.ok) log_info(loaded.message, options.text_widget);
    if (!loaded.ok) {
        result.end = CrawlEnd::ConfigFailed;
        return result;
    }
    CookieStart cookies = start_cookie_source(options.cookies, *loaded.config, data_dir(), std::time(nullptr));
    for (const std::string& line : cookies.lines) log_info(line, options.text_widget);
    if (!cookies.can_start) {
        result.end = CrawlEnd::CookiesFailed;
        return result;
    }

    CrawlSession session(options, loaded.config);
    session.cookies = std::move(cookies.jar);
    if (options.check_only) {
        check_first_page(session, result);
        return result;
    }
    if (!prepare_save_dir(session)) {
        result.end = CrawlEnd::SaveDirFailed;
        return result;
    }
    if (CrawlObserver* observer = session.observer()) observer->save_dir_ready(session.save_path);
    if (sync_requested(options.sync, *session.own_config, session.view()))
        session.sync = SyncRun::start(session.save_path, session.view(), options.stop);
    log_proxy(session);

    // One client per worker; with one video at a time, the crawl's own thread is the worker.
    std::vector<std::unique_ptr<http::Client>> own_clients;
    auto& clients = options.clients ? *options.clients : own_clients;
    clients.resize(std::min(clients.size(), static_cast<std::size_t>(session.jobs)));
    while (clients.size() < static_cast<std::size_t>(session.jobs)) clients.push_back(std::make_unique<http::Client>());
    try {
        walk_pages(session, clients, result);
    } catch (const CrawlStopped&) {
        result.sidecars_missing = session.sidecars_missing;
        if (session.sync) session.sync->finish();
        result.end = CrawlEnd::Stopped;
        log_info("[INFO] 爬取已停止，本次完整下载视频 " + std::to_string(result.saved) + " 个，保存路径：" +
                     session.save_dir,
                 session.view());
        return result;
    }
    result.sidecars_missing = session.sidecars_missing;
    if (session.sync) session.sync->finish();
    log_info("\n[DONE] 爬取完成！累计完整下载视频 " + std::to_string(result.saved) + " 个，保存路径：" + session.save_dir,
             session.view());
    return result;
}

void crawl_kuaishou_videos(const std::string& user_id, long long max_pages, LogView* text_widget) {
    CrawlOptions options;
    options.user_id = user_id;
    options.max_pages = max_pages;
    options.text_widget = text_widget;
    (void)crawl_kuaishou_videos(options);
}
