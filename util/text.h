#pragma once

#include <optional>
#include <string>
#include <string_view>

// Unicode helpers for UTF-8 text. Every trimming in the program uses is_white_space, which
// is exactly: U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 (not U+200B, not U+FEFF).
bool is_white_space(char32_t c);

[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Decodes UTF-8; invalid bytes become U+FFFD so that the result is always usable.
std::u32string utf8_to_u32(std::string_view text);
std::string u32_to_utf8(std::u32string_view text);

// ASCII letters folded to lower case, every other byte as it is (HTTP names, charset names).
std::string ascii_lower(std::string_view text);
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// Removes white space at both ends.
std::string trim_white_space(std::string_view text);
// Removes spaces, tabs and line ends at both ends: for text pasted or typed around an
// address or a header, where nothing else counts as blank.
std::string_view trim_ascii_blanks(std::string_view text);

// Number of UTF-16 code units the text takes (a code point above U+FFFF takes two).
size_t utf16_length(std::u32string_view text);

// Text from outside (a server's answer, a file, a variable) made fit to show on a terminal, in
// a log file or in a window: every control character (U+0000..U+001F, U+007F, U+0080..U+009F)
// becomes visible as `\x1b` (C1 characters as `\u009b`), so that nothing from outside moves
// the cursor, rewrites the screen or cuts a line short. Every other byte stays as it is.
// Kept line ends leave '\n' as it is: for a whole line of the program's own, whose line ends
// are its own.
enum class LineEnds { Escaped, Kept };
std::string shown_escaped(std::string_view text, LineEnds line_ends = LineEnds::Escaped);
