#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "http/http.h"
#include "video/file_claim.h"
#include "video/transfer_context.h"

enum class DownloadOutcome {
    Complete,         // "[OK] 下载完成"; the crawl counts it
    Incomplete,       // "[WARN] 续传未完成"
    Failed,           // "[ERR] 下载失败"
    AlreadyComplete,  // the ranged request showed the file complete: "[OK] 已完整下载，跳过"
    Stopped,          // the crawl was asked to stop; the bytes so far stay for the next run
    Busy,             // another transfer made the file first and holds it; nothing was written
};

struct DownloadResult {
    DownloadOutcome outcome = DownloadOutcome::Failed;
    // The file's size when it is known to hold the whole video: every announced byte arrived,
    // or the server named the file's size as the video's. Unset when nothing shows it.
    std::optional<std::uint64_t> whole_size;
};

// What the size check before the download found out about the video.
struct SizeCheck {
    // The file exists and the check could not tell the video's size: the ranged request
    // decides instead, and a 416 naming exactly the file's size means complete.
    bool size_unknown = false;
    // The video's size as the check announced it, when it did: a partial answer that names
    // another size comes from another version of the video, and an answer without a length
    // that ends short of it is incomplete.
    std::optional<std::uint64_t> video_size;
};

// Downloads one video into `save_path`, or resumes it from the file's current size with a
// Range request. Shows progress on the console (or in the log view) once per piece of at
// most 1 MiB, and logs the outcome. Never throws for a failure of the download: it is logged
// and turned into an outcome.
//
// `claim` holds the file (or stands for a file not made yet) for the whole download: the file
// is opened only through it, and an open that finds the file changed since the request was
// built (another size, another file at the name) fails the attempt; the next run resumes.
// With the context's `flush_whole_files`, a file that the download reports whole has reached
// the disk.
//
// A file on disk is always a prefix of the video or the whole video: a server that answers
// a ranged request with the whole file (200) restarts the file from empty; a partial answer
// (206) that does not start exactly at the file's end, a web page instead of a video, or any
// other answer to a ranged request, leaves it unchanged. A partial answer of another version
// of the video (its validator differs from the one sent in If-Range, or its size from the
// size check's) or an encoded one is ended at once, and the video is written anew.
//
// `will_retry`, when given, is asked about a failed transfer: true means the caller tries
// again, and logs its own line instead of this attempt's failure line.
using WillRetry = std::function<bool(const http::Failure&)>;
DownloadResult download_video(http::Client& client, const TransferContext& context, const std::string& video_url,
                              const std::filesystem::path& save_path, FileClaim& claim, const SizeCheck& check = {},
                              const WillRetry& will_retry = {});
