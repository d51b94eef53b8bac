#include "crawl/download.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "crawl/session.h"
#include "runlog/clock.h"
#include "runlog/log_view.h"
#include "runlog/runlog.h"
#include "util/files.h"
#include "util/text.h"

namespace {

constexpr std::size_t PIECE_SIZE = 1024 * 1024;

std::atomic<std::uint64_t> NEXT_PROGRESS_ID{1};

// A block page, a login form or an error told in JSON is no video, whatever its status.
bool is_page_type(const http::ResponseHead& head, std::string* type) {
    const auto values = head.values("Content-Type");
    if (values.empty()) return false;
    *type = values.back();
    const std::string media = ascii_lower(trim_white_space(type->substr(0, type->find(';'))));
    if (media.rfind("text/", 0) == 0) return true;
    return media == "application/json" || (media.size() > 5 && media.ends_with("+json"));
}

struct Download {
    Download(http::Client& c, const CrawlSession& s, const std::string& url, const std::filesystem::path& path)
        : client(c), session(s), video_url(url), save_path(path), view(s.view()) {}

    http::Client& client;
    const CrawlSession& session;
    const std::string& video_url;
    const std::filesystem::path& save_path;
    LogView* view;
    std::string file_name;
    std::uint64_t downloaded_size = 0;
    std::uint64_t total_size = 0;
    FilePtr file;
    std::string piece;
    bool console_line_open = false;
    bool write_failed = false;
    bool start_line_pending = false;  // size unknown: the answer decides between skip and resume
    bool already_complete = false;
    const std::uint64_t progress_id = NEXT_PROGRESS_ID++;

    void show_progress() {
        std::string line = log_stamp() + " " + progress_text(downloaded_size, total_size);
        if (view) {
            view->show_progress(progress_id, std::move(line));
        } else {
            write_console("\r" + line);
            console_line_open = true;
        }
    }

    std::optional<std::string> write_piece() {
        if (piece.empty() || write_failed) return std::nullopt;
        errno = 0;
        if (std::fwrite(piece.data(), 1, piece.size(), file.get()) != piece.size() || std::fflush(file.get()) != 0) {
            // Never write this piece again: part of it may be on disk already.
            write_failed = true;
            return "写入文件失败：" + errno_text(errno);
        }
        downloaded_size += piece.size();
        piece.clear();
        show_progress();
        return std::nullopt;
    }

    // A 416 that names the file's own size as the video's: nothing is missing.
    bool shows_complete(const http::ResponseHead& head) const {
        if (head.status != 416) return false;
        const auto range = http::content_range(head);
        return range && !range->range && range->complete_length == downloaded_size;
    }

    std::optional<std::string> on_head(const http::ResponseHead& head) {
        if (start_line_pending) {
            start_line_pending = false;
            if (shows_complete(head)) {
                already_complete = true;
                return std::nullopt;
            }
            log_info("[DOWN] 发现已下载部分文件，开始断点续传：" + file_name, view);
        }
        if (head.status >= 400 && head.status <= 599) return "HTTP状态码 " + std::to_string(head.status);
        if (std::string type; is_page_type(head, &type)) return "不是视频内容：" + type;
        auto length = http::content_length(head);
        if (auto* f = std::get_if<http::Failure>(&length)) return f->text;
        if (head.status == 206) {
            // A partial answer is written only where it says it starts: exactly at the end of
            // what is on disk (byte 0 for a new file), never anywhere else.
            const auto range = http::content_range(head);
            if (!range || !range->range) return "断点续传响应缺少有效的Content-Range";
            if (range->range->first != downloaded_size)
                return "断点续传响应的起始位置 " + std::to_string(range->range->first) + " 与请求的 " +
                       std::to_string(downloaded_size) + " 不符";
        } else if (downloaded_size > 0) {
            // Only a 200 carries the whole file; any other answer to a ranged request is
            // neither the rest nor the whole, and the bytes on disk are kept as they are.
            if (head.status != 200)
                return "断点续传响应的状态码 " + std::to_string(head.status) + " 无法续传，已有文件保持不变";
            // The server sent the whole file instead of the rest: appending it would
            // corrupt the video, so the file starts again from empty.
            log_info("[WARN] 服务器未按断点续传响应，重新下载完整文件：" + file_name, view);
            downloaded_size = 0;
        }
        total_size = std::get<std::optional<std::uint64_t>>(length).value_or(0);
        if (downloaded_size > 0) total_size += downloaded_size;
        file = open_file(save_path, downloaded_size > 0 ? "ab" : "wb");
        if (!file) return "无法打开文件：" + errno_text(errno);
        piece.reserve(PIECE_SIZE);
        return std::nullopt;
    }

    std::optional<std::string> on_body(std::string_view bytes) {
        if (already_complete) return std::nullopt;  // the 416's own little body
        while (!bytes.empty()) {
            const size_t take = std::min(bytes.size(), PIECE_SIZE - piece.size());
            piece.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (piece.size() == PIECE_SIZE)
                if (auto err = write_piece()) return err;
        }
        return std::nullopt;
    }

    void end_console_line() {
        if (console_line_open) write_console("\n");
        console_line_open = false;
    }

    DownloadOutcome fail(const std::string& text) {
        end_console_line();
        log_info("[ERR] 下载失败：" + video_url + " | 错误：" + text, view);
        return DownloadOutcome::Failed;
    }

    DownloadOutcome run(bool size_unknown) {
        file_name = path_to_utf8(save_path.filename());
        const auto settings = session.settings();
        auto headers = settings->user_agent;
        if (auto* f = std::get_if<http::Failure>(&headers)) return fail(f->text);

        std::error_code ec;
        if (std::filesystem::exists(save_path, ec)) {
            downloaded_size = std::filesystem::file_size(save_path, ec);
            if (ec) return fail("无法读取已有文件的大小：" + error_text(ec));
            std::get<0>(headers).push_back({"Range", "bytes=" + std::to_string(downloaded_size) + "-"});
            if (size_unknown) start_line_pending = true;
            else log_info("[DOWN] 发现已下载部分文件，开始断点续传：" + file_name, view);
        } else {
            log_info("[DOWN] 开始下载：" + file_name, view);
        }

        if (auto* f = std::get_if<http::Failure>(&settings->timeout)) return fail(f->text);

        http::Request request;
        request.method = http::Method::Get;
        request.url = video_url;
        request.headers = std::move(std::get<0>(headers));
        request.timeout_seconds = std::get<double>(settings->timeout);
        request.follow_redirects = true;
        request.decode_content = false;
        request.stop = session.options.stop;

        auto failure = client.stream(
            request, [this](const http::ResponseHead& h) { return on_head(h); },
            [this](std::string_view b) { return on_body(b); });
        if (file) {
            // Whatever arrived intact is a correct prefix of the video: keep it for the next run.
            if (auto err = write_piece(); err && !failure) failure = http::Failure{*err};
            file.reset();
        }
        if (failure && failure->kind == http::FailureKind::Stopped) {
            end_console_line();
            log_info("[WARN] 下载已停止，下次可继续下载：" + path_to_utf8(save_path), view);
            return DownloadOutcome::Stopped;
        }
        if (failure) return fail(failure->text);
        if (already_complete) {
            log_info("[OK] 已完整下载，跳过：" + file_name, view);
            return DownloadOutcome::AlreadyComplete;
        }

        write_console("\n");
        console_line_open = false;
        if (downloaded_size == total_size || total_size == 0) {
            log_info("[OK] 下载完成：" + path_to_utf8(save_path), view);
            return DownloadOutcome::Complete;
        }
        log_info("[WARN] 续传未完成，下次可继续下载：" + path_to_utf8(save_path), view);
        return DownloadOutcome::Incomplete;
    }
};

}  // namespace

std::string progress_text(std::uint64_t downloaded_size, std::uint64_t total_size) {
    const double percent = total_size > 0 ? static_cast<double>(downloaded_size) / static_cast<double>(total_size) * 100 : 0.0;
    char buf[128];
    std::snprintf(buf, sizeof buf, "[PROG] 进度：%.1f%% (%.2fMB/%.2fMB)", percent,
                  static_cast<double>(downloaded_size) / 1024 / 1024, static_cast<double>(total_size) / 1024 / 1024);
    return buf;
}

DownloadOutcome download_video(http::Client& client, const CrawlSession& session, const std::string& video_url,
                               const std::filesystem::path& save_path, bool size_unknown) {
    Download d{client, session, video_url, save_path};
    return d.run(size_unknown);
}
