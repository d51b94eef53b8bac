/*
 * Makes file names for videos, either in the fixed title-and-id form or from a template, and keeps
 * them within the limits of one name. Both ways shorten by whole code points, so a character is
 * not split. Templates are filled in full, measured, and filled again after each cut until the
 * name fits or nothing is left to cut. The date, time and id helpers supply the pieces, and
 * id_mark hashes an id into a short suffix text.
 */
#include "feed/file_name.h"

#include <cstdint>
#include <chrono>
#include <cstdio>

#include "feed/title.h"
#include "runlog/clock.h"
#include "util/text.h"

namespace {
constexpr size_t MAX_NAME_BYTES = 255;
constexpr size_t MAX_NAME_UTF16 = 255;
}  // namespace

std::string id_text(const Json& id) {
    std::string text;
    if (id.is_string()) text = id.get<std::string>();
    else text = id.dump(-1, ' ', false, Json::error_handler_t::replace);
    return u32_to_utf8(strip_forbidden(utf8_to_u32(text)));
}

std::optional<std::string> video_file_name(const std::string& title, const std::string& id) {
    const std::u32string tail = utf8_to_u32("_" + id + ".mp4");
    std::u32string head = utf8_to_u32(title);
    const std::string tail_utf8 = u32_to_utf8(tail);
    // Both sizes are kept as running totals, so a cut costs a subtraction and not a new
    // conversion. A title of a hundred 长 with the id abc starts at 300 + 8 = 308 bytes; dropping
    // 18 characters leaves 82 of them and 254 bytes.
    size_t bytes = title.size() + tail_utf8.size();
    size_t units = utf16_length(head) + utf16_length(tail);
    while (!head.empty() && (bytes > MAX_NAME_BYTES || units > MAX_NAME_UTF16)) {
        const char32_t c = head.back();
        head.pop_back();
        bytes -= c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        units -= c > 0xFFFF ? 2 : 1;
    }
    // At least one title character must remain, so an empty title gives no name either.
    if (head.empty() || bytes > MAX_NAME_BYTES || units > MAX_NAME_UTF16) return std::nullopt;
    return u32_to_utf8(head) + tail_utf8;
}

std::string publish_date_text(std::optional<std::int64_t> published_ms) {
    if (!published_ms) return "0000-00-00";
    return local_time_formatted(std::chrono::system_clock::time_point(std::chrono::milliseconds(*published_ms)),
                                "%Y-%m-%d");
}

std::string publish_time_digits(std::optional<std::int64_t> published_ms) {
    if (!published_ms) return "000000";
    return local_time_formatted(std::chrono::system_clock::time_point(std::chrono::milliseconds(*published_ms)),
                                "%H%M%S");
}

std::optional<RenderedName> render_file_name(const NameTemplate& pieces, const NameFields& fields) {
    std::u32string title = utf8_to_u32(fields.title);
    std::u32string author = utf8_to_u32(clean_title_text(fields.author));
    const std::string user_id = u32_to_utf8(strip_forbidden(utf8_to_u32(fields.user_id)));
    const std::string date = publish_date_text(fields.published_ms);
    const std::string time = publish_time_digits(fields.published_ms);
    std::size_t title_count = 0;
    for (const NamePiece& piece : pieces) title_count += piece.kind == NamePiece::Kind::Title;

    // Builds the name afresh from the current title and author, which the loop below shortens. The
    // offset counts bytes of UTF-8 and, with several title pieces, is that of the last.
    const auto fill = [&](std::optional<std::size_t>& title_at) {
        std::string name;
        for (const NamePiece& piece : pieces) {
            switch (piece.kind) {
                case NamePiece::Kind::Text: name += piece.text; break;
                case NamePiece::Kind::Title: title_at = name.size(); name += u32_to_utf8(title); break;
                case NamePiece::Kind::Id: name += fields.id; break;
                case NamePiece::Kind::Date: name += date; break;
                case NamePiece::Kind::Time: name += time; break;
                case NamePiece::Kind::UserId: name += user_id; break;
                case NamePiece::Kind::Author: name += u32_to_utf8(author); break;
            }
        }
        return name + ".mp4";
    };
    bool cut = false;
    // Ends because a pass that does not return removes one character from the title or the author.
    // Fixed text, id, date and user id are not shortened. An author that the template does not use
    // is still emptied before nullopt is returned.
    for (;;) {
        std::optional<std::size_t> title_at;
        std::string name = fill(title_at);
        if (name.size() <= MAX_NAME_BYTES && utf16_length(utf8_to_u32(name)) <= MAX_NAME_UTF16) {
            if (cut || title_count != 1) title_at.reset();
            return RenderedName{std::move(name), title_at};
        }
        // The title goes first, down to its first character; the author's name next.
        if (title_count > 0 && title.size() > 1) title.pop_back();
        else if (!author.empty()) author.pop_back();
        else return std::nullopt;
        // Set for an author cut as well, so any shortening drops the title offset.
        cut = true;
    }
}

std::string id_mark(std::string_view raw_id) {
    // FNV-1a: small, fixed, and not about secrecy.
    std::uint32_t hash = 2166136261u;
    for (const char c : raw_id) {
        // The cast keeps bytes from 0x80 up out of sign extension; where char is signed they would
        // otherwise flip the upper bits and change the mark between systems.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    // Eight digits and the closing zero. An empty id gives the starting value, 811c9dc5.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}
