#pragma once

// Windows only: text crosses the system's boundary as UTF-16 and is UTF-8 inside the program.

#include <optional>
#include <string>
#include <string_view>

// Strict: a broken surrogate pair gives nullopt, so that nothing is written back with
// replacement characters in place of a user's text.
std::optional<std::string> utf16_to_utf8_strict(std::wstring_view wide);
std::optional<std::wstring> utf8_to_utf16_strict(std::string_view utf8);

// Lenient: a lone surrogate, or bytes that are not UTF-8, become U+FFFD.
std::string utf16_to_utf8(std::wstring_view wide);
std::wstring utf8_to_utf16(std::string_view utf8);

// The system's own description of an error code (GetLastError, LSTATUS, a system
// std::error_code), in the user's language, followed by "（错误码 N）".
std::string system_message(unsigned long code);
