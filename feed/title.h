#pragma once

#include <string>
#include <string_view>

// Turns a caption into the title part of a file name: one line, without the characters file
// systems forbid, at most 100 code points, never empty ("无标题_" + Unix time when nothing
// is left).
std::string clean_title(std::string_view title);

// The same cleaning without the fallback: empty when nothing is left of the caption.
std::string clean_title_text(std::string_view title);

// "无标题_" + the current Unix time: the title of a video whose caption leaves nothing.
std::string untitled_title();
constexpr std::string_view UNTITLED_PREFIX = "无标题_";

// Removes what title cleaning removes before it touches white space: the control characters
// U+0000..U+001F and U+007F, and \ / : * ? " < > |. Used for video ids, so that an id can
// never add a folder level to a file name.
std::u32string strip_forbidden(std::u32string_view text);
