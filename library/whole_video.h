#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "config/library_keys.h"
#include "feed/item_plan.h"
#include "http/http.h"
#include "video/transfer_context.h"

// What a crawl asks of its folder beyond the videos themselves.
struct LibrarySettings {
    FileTime file_time = FileTime::Publish;
    Sidecars sidecars;
    std::string user_id;  // the studio of an NFO whose creator has no display name
};

// Shared by the workers of one crawl.
struct LibraryState {
    std::atomic<bool> poster_tried{false};  // the creator's poster.jpg is looked at once a crawl
};

// The step after a video's file is found whole, whether this run downloaded it or found it
// complete: the file gets its publish time (unless `file_time` says otherwise), and each
// sidecar asked for that is missing is made beside it (with the same time). A file that is
// there already, or a link at its name, is left alone, so a later run makes only what is
// missing, and a video request is never needed. Each failure is one "[WARN]" line.
// False when some sidecar asked for could not be made.
[[nodiscard]] bool finish_whole_video(const TransferContext& context, http::Client& client, const ItemPlan& plan,
                                      const std::filesystem::path& save_dir, const std::string& file_name,
                                      const LibrarySettings& settings, LibraryState& state);

// The sidecar names of a video file "{stem}.mp4".
std::string info_json_name(const std::string& file_name);
std::string nfo_name(const std::string& file_name);
std::string cover_name(const std::string& file_name, const std::string& extension);
inline constexpr const char* POSTER_NAME = "poster.jpg";
