#include "video/download.h"

#include <cerrno>
#include <cstdio>

#include "runlog/runlog.h"
#include "util/file_note.h"
#include "util/files.h"
#include "util/text.h"
#include "video/answer_head.h"
#include "video/observer.h"
#include "video/progress_line.h"

namespace {

constexpr std::size_t PIECE_SIZE = 1024 * 1024;

// The validator of the representation a partial file was cut from (a strong ETag, else a
// Last-Modified date), kept with the file so that a resume asks for the rest of the same video.
constexpr char VALIDATOR_NOTE[] = "validator";

// What the head handler answers to end a transfer whose body will not be written: the video
// is asked for again, whole, without waiting for the rest of this body.
constexpr char ABANDONED[] = "已放弃此响应";

// No video is empty: an answer without a single byte of it is never a finished download.
constexpr char EMPTY_ANSWER[] = "服务器返回的视频为空（0 字节）";

struct Download {
    Download(http::Client& c, const TransferContext& ctx, const std::string& url, const std::filesystem::path& path,
             FileClaim& cl, const SizeCheck& ch)
        : client(c), context(ctx), video_url(url), save_path(path), claim(cl), video_size(ch.video_size),
          view(ctx.view), progress(ctx.view, ctx.board) {}

    http::Client& client;
    const TransferContext& context;
    const std::string& video_url;
    const std::filesystem::path& save_path;
    FileClaim& claim;
    std::optional<std::uint64_t> video_size;  // as the size check announced it
    LogView* view;
    ProgressLine progress;
    std::string file_name;
    std::uint64_t downloaded_size = 0;
    std::uint64_t total_size = 0;
    FilePtr file;
    std::string piece;
    bool write_failed = false;
    bool start_line_pending = false;  // size unknown: the answer decides between skip and resume
    bool already_complete = false;
    bool restarted = false;           // the file was started again from empty once already
    bool busy = false;                // another transfer made the file first
    DownloadReport report{context.observer};

    // One request of this download; a capped or refused answer may need another.
    struct Round {
        bool send_range = false;
        bool continued = false;  // asks for the next range after a capped partial answer
        bool restart = false;    // the answer showed the file cannot be resumed: from empty instead
        bool encoded = false;
        std::optional<std::string> validator_sent;  // in If-Range
        std::optional<std::uint64_t> complete_length;  // of a partial answer
        std::uint64_t bytes = 0;
        long status = 0;
    } round;

    std::optional<std::string> write_piece() {
        if (piece.empty() || write_failed) return std::nullopt;
        errno = 0;
        if (std::fwrite(piece.data(), 1, piece.size(), file.get()) != piece.size() || std::fflush(file.get()) != 0) {
            // Never write this piece again: part of it may be on disk already.
            write_failed = true;
            return "写入文件失败：" + errno_text(errno);
        }
        const std::uint64_t arrived = piece.size();
        downloaded_size += arrived;
        round.bytes += arrived;
        piece.clear();
        progress.show(downloaded_size, total_size, arrived);
        return std::nullopt;
    }

    // The steps of an answer's head, in order; an error text fails the request.
    std::optional<std::string> on_head(const http::ResponseHead& head) {
        round.status = head.status;
        if (settled_by_416(head)) return std::nullopt;
        if (head.status == 416 && unsatisfiable_length(head) == 0u) return EMPTY_ANSWER;
        if (head.status >= 400 && head.status <= 599) return http::status_failure_text(head);
        if (const auto type = page_type(head)) return "不是视频内容：" + *type;
        auto length = http::content_length(head);
        if (auto* f = std::get_if<http::Failure>(&length)) return f->text;
        // Refused before the file is opened: an empty answer neither starts a file nor empties
        // the part already on disk.
        if (head.status == 204 || (head.status == 200 && std::get<std::optional<std::uint64_t>>(length) == 0u))
            return EMPTY_ANSWER;
        round.encoded = is_encoded(head);
        if (head.status == 206) {
            if (auto error = accept_partial(head)) return error;
            if (round.restart) return ABANDONED;
        } else if (round.send_range) {
            if (auto error = accept_whole(head)) return error;
        }
        return start_writing(head, std::get<std::optional<std::uint64_t>>(length).value_or(0));
    }

    // A 416 names the video's size: exactly the file's (nothing is missing), or smaller (the
    // file is no prefix of the current video, which is fetched again from the start). True
    // when the answer settles the round without a body. Also says which start line the
    // answer calls for, when the size check could not tell.
    bool settled_by_416(const http::ResponseHead& head) {
        const auto length_416 = unsatisfiable_length(head);
        if (start_line_pending) {
            start_line_pending = false;
            // An empty file is never whole, whatever size the server names.
            if (downloaded_size > 0 && length_416 == downloaded_size) {
                already_complete = true;
                return true;
            }
            log_info("[DOWN] 发现已下载部分文件，开始断点续传：" + file_name, view);
        }
        if (length_416 && *length_416 < downloaded_size && !restarted) {
            log_info("[WARN] 已有文件比服务器上的视频大，无法续传，重新下载：" + file_name, view);
            round.restart = true;
            return true;
        }
        return false;
    }

    // A partial answer is written only where it says it starts: exactly at the end of what is
    // on disk (byte 0 for a new file), never anywhere else.
    std::optional<std::string> accept_partial(const http::ResponseHead& head) {
        // Bytes of an encoded body have no place in the video's own bytes.
        if (round.encoded) {
            if (restarted) return "断点续传响应经过压缩编码，无法按字节续传";
            return restart_whole();
        }
        const auto range = http::content_range(head);
        if (!range || !range->range) return "断点续传响应缺少有效的Content-Range";
        if (range->range->first != downloaded_size)
            return "断点续传响应的起始位置 " + std::to_string(range->range->first) + " 与请求的 " +
                   std::to_string(downloaded_size) + " 不符";
        // The rest of another version of the video (a cache that honours Range but not
        // If-Range, a size the size check did not announce) would make the file a mix of two.
        if (!restarted && round.validator_sent && contradicts_validator(head, *round.validator_sent))
            return restart_whole();
        if (!restarted && video_size && range->complete_length && *range->complete_length != *video_size) {
            // Which of the two sizes is the video's, nothing shows.
            video_size.reset();
            return restart_whole();
        }
        round.complete_length = range->complete_length;
        return std::nullopt;
    }

    std::optional<std::string> restart_whole() {
        log_info("[WARN] 服务器未按断点续传响应，重新下载完整文件：" + file_name, view);
        round.restart = true;
        return std::nullopt;
    }

    // Only a 200 carries the whole file; any other answer to a ranged request is neither the
    // rest nor the whole, and the bytes on disk are kept as they are.
    std::optional<std::string> accept_whole(const http::ResponseHead& head) {
        if (head.status != 200)
            return "断点续传响应的状态码 " + std::to_string(head.status) + " 无法续传，已有文件保持不变";
        // The server sent the whole file instead of the rest (or the video changed since the
        // partial file was cut): appending would corrupt it, so it starts from empty.
        if (downloaded_size > 0) log_info("[WARN] 服务器未按断点续传响应，重新下载完整文件：" + file_name, view);
        downloaded_size = 0;
        return std::nullopt;
    }

    // Opens the file for the body: appended to when resuming, else from empty.
    std::optional<std::string> start_writing(const http::ResponseHead& head, std::uint64_t announced) {
        // What is on disk plus what this answer announces; once a host has shown that it caps
        // its answers, the size after the slash of its Content-Range. An encoded body's own
        // length says nothing about the video's.
        if (round.encoded) total_size = 0;
        else if (round.continued && round.complete_length) total_size = *round.complete_length;
        else total_size = downloaded_size + announced;

        auto opened = claim.open_for_writing(downloaded_size == 0);
        using Result = FileLock::Opened::Result;
        if (opened.result == Result::Busy) {
            busy = true;
            return ABANDONED;
        }
        if (opened.result == Result::Replaced) return "文件在下载期间被移走或替换，已停止写入";
        if (opened.result == Result::Unlockable) return "保存目录所在的文件系统不支持文件锁，为安全起见不写入";
        if (opened.result == Result::Failed) return "无法打开文件：" + errno_text(opened.error);
        // The request asked for the bytes after what was on disk when it was built: a file
        // of another size by now (somebody else wrote to it) would get them at the wrong place.
        if (opened.size != downloaded_size)
            return "文件大小在请求期间由 " + std::to_string(downloaded_size) + " 字节变为 " +
                   std::to_string(opened.size) + " 字节，未写入";
        file = std::move(opened.file);
        if (const auto validator = validator_of(head)) write_file_note(save_path, VALIDATOR_NOTE, *validator);
        else remove_file_note(save_path, VALIDATOR_NOTE);
        piece.reserve(PIECE_SIZE);
        report.start(downloaded_size, total_size);
        return std::nullopt;
    }

    std::optional<std::string> on_body(std::string_view bytes) {
        if (already_complete || round.restart) return std::nullopt;  // a 416's own little body
        report.received(bytes.size());
        while (!bytes.empty()) {
            const size_t take = std::min(bytes.size(), PIECE_SIZE - piece.size());
            piece.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (piece.size() == PIECE_SIZE)
                if (auto err = write_piece()) return err;
        }
        return std::nullopt;
    }

    DownloadResult fail(const std::string& text) {
        progress.interrupt();
        log_info("[ERR] 下载失败：" + shown_escaped(video_url) + " | 错误：" + shown_escaped(text), view);
        return {DownloadOutcome::Failed, std::nullopt};
    }

    // Sends one request for the rest of the video (or all of it) and writes what comes.
    std::optional<http::Failure> fetch(const std::vector<http::Header>& user_agent, double timeout) {
        http::Request request;
        request.method = http::Method::Get;
        request.url = video_url;
        request.headers = user_agent;
        if (round.send_range) {
            request.headers.push_back({"Range", "bytes=" + std::to_string(downloaded_size) + "-"});
            if (const auto validator = read_file_note(save_path, VALIDATOR_NOTE)) {
                request.headers.push_back({"If-Range", *validator});
                round.validator_sent = validator;
            }
        }
        request.timeout_seconds = timeout;
        request.follow_redirects = true;
        request.decode_content = false;
        request.stop = context.stop;

        auto failure = client.stream(
            request, [this](const http::ResponseHead& h) { return on_head(h); },
            [this](std::string_view b) { return on_body(b); });
        // An answer this download ended on purpose is no failure, unless a stop came too.
        if (failure && (round.restart || busy) && failure->kind != http::FailureKind::Stopped) failure.reset();
        if (file) {
            // Whatever arrived intact is a correct prefix of the video: keep it for the next run.
            if (auto err = write_piece(); err && !failure) failure = http::Failure{*err};
            // The file stays open for the check of the final round; any other is done with it.
            if (failure || round.restart || capped()) file.reset();
        }
        return failure;
    }

    // A partial answer that ended short of the video's size while making progress: the host
    // caps its answers, and the next range follows in the same download.
    bool capped() const {
        return round.status == 206 && round.complete_length && downloaded_size < *round.complete_length && round.bytes > 0;
    }

    DownloadResult run(bool size_unknown, const WillRetry& will_retry) {
        file_name = path_to_utf8(save_path.filename());
        const auto settings = context.settings();
        const auto* user_agent = std::get_if<std::vector<http::Header>>(&settings->user_agent);
        if (!user_agent) return fail(std::get<http::Failure>(settings->user_agent).text);

        bool send_range = false;
        bool made_file = false;  // nothing stood at the name: the file is this download's own
        std::error_code ec;
        if (is_link(save_path)) return fail("文件名处是符号链接，为安全起见不写入");
        if (std::filesystem::exists(save_path, ec)) {
            downloaded_size = std::filesystem::file_size(save_path, ec);
            if (ec) return fail("无法读取已有文件的大小：" + error_text(ec));
            send_range = true;
            if (size_unknown) start_line_pending = true;
            else log_info("[DOWN] 发现已下载部分文件，开始断点续传：" + file_name, view);
        } else {
            made_file = true;
            log_info("[DOWN] 开始下载：" + file_name, view);
        }
        if (auto* f = std::get_if<http::Failure>(&settings->timeout)) return fail(f->text);
        const double timeout = std::get<double>(settings->timeout);

        bool continued = false;
        for (;;) {
            round = Round{};
            round.send_range = send_range;
            round.continued = continued;
            auto failure = fetch(*user_agent, timeout);
            if (failure && failure->kind == http::FailureKind::Stopped) {
                progress.interrupt();
                log_info("[WARN] 下载已停止，下次可继续下载：" + path_to_utf8(save_path), view);
                return {DownloadOutcome::Stopped, std::nullopt};
            }
            if (failure && will_retry && will_retry(*failure)) {
                progress.interrupt();
                return {DownloadOutcome::Failed, std::nullopt};
            }
            if (failure) return fail(failure->text);
            if (busy) return {DownloadOutcome::Busy, std::nullopt};
            if (already_complete) {
                // Reported whole, the file may be recorded as such: it reaches the disk first.
                if (context.flush_whole_files) {
                    if (auto error = flush_claimed_file(claim)) return fail(*error);
                }
                log_info("[OK] 已完整下载，跳过：" + file_name, view);
                return {DownloadOutcome::AlreadyComplete, downloaded_size};
            }
            if (round.restart) {
                // Once: the whole video, asked for without a range.
                restarted = true;
                downloaded_size = 0;
                send_range = false;
                continued = false;
                continue;
            }
            if (!capped()) break;
            send_range = true;
            continued = true;
        }

        // A body that ended without a byte (no length announced, the connection closed at once)
        // leaves an empty file, never a finished video.
        if (downloaded_size == 0) {
            file.reset();
            // The file this download made holds nothing of the video: it goes again.
            if (made_file) std::filesystem::remove(save_path, ec);
            return fail(EMPTY_ANSWER);
        }
        progress.finish();
        // A partial answer that names the video's size is the truth about it: short of it is
        // never complete, whatever the other headers said. So is the size check's size for an
        // answer that announced none (an encoded body's length says nothing about the video's).
        const bool short_of_video = (round.complete_length && downloaded_size < *round.complete_length) ||
                                    (total_size == 0 && !round.encoded && video_size && downloaded_size < *video_size);
        if (!short_of_video && (downloaded_size == total_size || total_size == 0)) {
            // Without an announced size nothing shows that every byte arrived.
            if (total_size > 0) {
                // Reported whole, the file may be recorded as such: its bytes reach the disk
                // first, so that a power loss cannot leave a recorded file of zeros.
                if (file && context.flush_whole_files && !flush_to_disk(file.get()))
                    return fail("写入磁盘失败：" + errno_text(errno));
                file.reset();
                log_info("[OK] 下载完成：" + path_to_utf8(save_path), view);
                return {DownloadOutcome::Complete, downloaded_size};
            }
            file.reset();
            log_info("[OK] 下载完成：" + path_to_utf8(save_path), view);
            return {DownloadOutcome::Complete, std::nullopt};
        }
        file.reset();
        log_info("[WARN] 续传未完成，下次可继续下载：" + path_to_utf8(save_path), view);
        return {DownloadOutcome::Incomplete, std::nullopt};
    }
};

}  // namespace

DownloadResult download_video(http::Client& client, const TransferContext& context, const std::string& video_url,
                              const std::filesystem::path& save_path, FileClaim& claim, const SizeCheck& check,
                              const WillRetry& will_retry) {
    Download d{client, context, video_url, save_path, claim, check};
    return d.run(check.size_unknown, will_retry);
}
