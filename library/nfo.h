#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a video's NFO says: the Kodi-style <movie> file that Kodi, Jellyfin and Plex read
// beside a video.
struct NfoFacts {
    std::string caption;  // as the feed gives it, possibly empty
    std::string title;    // the cleaned title, for a caption without a first line
    std::optional<std::int64_t> published_ms;
    std::string date_added;  // "YYYY-MM-DD HH:MM:SS", local time
    std::string studio;      // the creator's display name, else the user id
    std::optional<std::int64_t> duration_ms;
    std::string video_id;
};

// The NFO as UTF-8 XML: every text escaped, and characters XML cannot hold left out.
std::string nfo_text(const NfoFacts& facts);

// `text` as XML character data or an attribute value.
std::string xml_escaped(std::string_view text);
