#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "config/name_template.h"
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

// What a file name template is filled with. `title` and `id` are cleaned already;
// `author` and `user_id` are cleaned here.
struct NameFields {
    std::string title;
    std::string id;
    std::optional<std::int64_t> published_ms;  // none: {date} 0000-00-00, {time} 000000
    std::string user_id;
    std::string author;
};

struct RenderedName {
    std::string name;  // ends in ".mp4"
    // Where the title stands in `name`, when the template holds it once and it was not cut:
    // what is around it finds an untitled video's file again in a later run.
    std::optional<std::size_t> title_at;
};

// The template filled in, ".mp4" added. A name past the limit of one name (255 bytes of
// UTF-8, 255 UTF-16 units) is met by cutting the title (to one character at least), then the
// author. nullopt when even that does not fit. The default template gives exactly
// video_file_name's names.
std::optional<RenderedName> render_file_name(const NameTemplate& pieces, const NameFields& fields);

// {date} and {time} of a publish time, in local time: "YYYY-MM-DD", "HHMMSS".
std::string publish_date_text(std::optional<std::int64_t> published_ms);
std::string publish_time_digits(std::optional<std::int64_t> published_ms);

// A short mark of a video id, the same in every run and on every system: eight hexadecimal
// digits. Gives a video whose usual name is another video's a name of its own.
std::string id_mark(std::string_view raw_id);
