#pragma once

#include <filesystem>
#include <string>

#include "http/http.h"

class LogView;

// Downloads one video into `save_path`, or resumes it from the file's current size with a
// Range request. Shows progress on the console (or in `text_widget`) once per piece of at
// most 1 MiB, and logs the outcome. Returns true when the file is complete at the end.
// Never throws for a failure of the download: it is logged and turned into false.
//
// A file on disk is always a prefix of the video or the whole video: a server that answers
// a ranged request with the whole file (200) restarts the file from empty; a partial answer
// (206) that does not start exactly at the file's end, or any other answer to a ranged
// request, leaves it unchanged.
bool download_video(http::Client& client, const std::string& video_url, const std::filesystem::path& save_path,
                    LogView* text_widget);

// "[PROG] 进度：{percent}% ({done}MB/{total}MB)"
std::string progress_text(std::uint64_t downloaded_size, std::uint64_t total_size);
