#pragma once

#include <string>
#include <variant>

#include "http/http.h"
#include "video/transfer_context.h"

// A picture the feed names (a cover, an avatar), fetched as a video is: with the configured
// User-Agent only, on the client given (so on the connection its video used, when the host is
// the same), tried again under the retry setting.
struct Picture {
    std::string bytes;
    std::string extension;  // ".jpg", ".png" or ".webp", by the answer's Content-Type
};

// A picture larger than this is no cover.
inline constexpr std::size_t MAX_PICTURE_BYTES = 32 * 1024 * 1024;

// The failure when the request failed, the answer was not 2xx, or not a picture.
[[nodiscard]] std::variant<Picture, http::Failure> fetch_picture(const TransferContext& context, http::Client& client,
                                                                 const std::string& url);
