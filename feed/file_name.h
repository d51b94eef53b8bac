#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "feed/feed_json.h"

// The text of a video id in a file name: text as it is, a whole number in decimal, anything
// else as its JSON text; the characters title cleaning removes before it touches white
// space are taken out, so the id never adds a folder level.
std::string id_text(const Json& id);

// "{title}_{id}.mp4". The title is cut further (at a code point) only when the whole name
// would pass what common file systems allow in one name (255 bytes of UTF-8, 255 UTF-16
// units); names within that are exactly title + "_" + id + ".mp4". nullopt when even the
// id alone is too long.
std::optional<std::string> video_file_name(const std::string& title, const std::string& id);

// A short mark of a video id, the same in every run and on every system: eight hexadecimal
// digits. Gives a video whose usual name is another video's a name of its own.
std::string id_mark(std::string_view raw_id);
