#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "http/http.h"
#include "video/transfer_context.h"

// A size check that was stopped by a stop request.
struct ProbeStopped {};

// The size the video host announces for a file, from a HEAD request that follows no
// redirect: nullopt when the answer is not a success or carries no Content-Length, or one of
// 0, so that the download request itself must decide. Throws ItemFailure when the check
// fails, and ProbeStopped when a stop request ends it.
std::optional<std::uint64_t> probe_size(const TransferContext& context, http::Client& client, const std::string& video_url);
