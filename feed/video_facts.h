#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "feed/feed_json.h"

// What an element of `feeds` may say about its video beyond what a download needs: all of it
// optional, none of it ever a reason to fail the video. A field of the wrong type or out of
// range is taken as absent, and named in `malformed`.
struct VideoFacts {
    std::optional<std::int64_t> published_ms;  // photo.timestamp: milliseconds since 1970 (UTC)
    std::optional<std::string> cover_url;      // photo.coverUrls[0].url, else photo.coverUrl
    std::optional<std::int64_t> duration_ms;   // photo.duration
    std::optional<std::int64_t> view_count;    // photo.viewCount
    std::optional<std::int64_t> like_count;    // photo.likeCount
    std::optional<std::string> author_id;      // author.id (text, or a whole number's digits)
    std::optional<std::string> author_name;    // author.name
    std::optional<std::string> avatar_url;     // author.headerUrl
    // The fields present but unusable, as "photo.timestamp", in the element's order of reading.
    std::vector<std::string> malformed;
};

// The latest publish time taken as true: the last moment of 2999 (UTC). Later times are no
// video's, and past the year 3000 Windows cannot turn a time into a local date.
inline constexpr std::int64_t LATEST_PUBLISH_MS = 32503679999999;

// Reads the facts of one element; anything that is not an object reads as no facts.
VideoFacts read_video_facts(const Json& item);
