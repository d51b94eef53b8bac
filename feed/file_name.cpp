#include "feed/file_name.h"

#include <cstdint>
#include <cstdio>

#include "feed/title.h"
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
    size_t bytes = title.size() + tail_utf8.size();
    size_t units = utf16_length(head) + utf16_length(tail);
    while (!head.empty() && (bytes > MAX_NAME_BYTES || units > MAX_NAME_UTF16)) {
        const char32_t c = head.back();
        head.pop_back();
        bytes -= c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        units -= c > 0xFFFF ? 2 : 1;
    }
    if (head.empty() || bytes > MAX_NAME_BYTES || units > MAX_NAME_UTF16) return std::nullopt;
    return u32_to_utf8(head) + tail_utf8;
}

std::string id_mark(std::string_view raw_id) {
    // FNV-1a: small, fixed, and not about secrecy.
    std::uint32_t hash = 2166136261u;
    for (const char c : raw_id) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}
