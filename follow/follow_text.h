#pragma once

#include <optional>
#include <string>
#include <string_view>

// How follow.txt's bytes stand for its text: UTF-8 (a byte-order mark, when there is one, stays
// part of the text and is kept by every edit), or UTF-16 with a byte-order mark, as Windows
// editors save "Unicode" text. An edit writes the file back the way it was.
enum class FollowEncoding { Utf8, Utf16LE, Utf16BE };

struct FollowText {
    std::string text;  // UTF-8
    FollowEncoding encoding = FollowEncoding::Utf8;
};

// nullopt when the bytes are neither UTF-8 nor UTF-16 with a byte-order mark.
[[nodiscard]] std::optional<FollowText> decode_follow_text(std::string_view bytes);

// The bytes of `text` (UTF-8) in `encoding`, with the byte-order mark for UTF-16.
[[nodiscard]] std::string encode_follow_text(std::string_view text, FollowEncoding encoding);

// Why a file was refused, for the lines that name it.
inline constexpr std::string_view NOT_UTF8_TEXT = "不是UTF-8文本，也不是带BOM的UTF-16文本；请另存为UTF-8";
