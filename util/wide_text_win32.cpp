/*
 * Converts between UTF-16 and UTF-8 through the Windows API and builds readable error messages on
 * top. Each conversion calls the API twice with the same input and flags, first to learn the size
 * and then to fill a string of that size. The strict and lenient forms differ in the flag that
 * makes the API fail on malformed input.
 */
#include "util/wide_text_win32.h"

#include <windows.h>

namespace {

std::optional<std::string> narrow(std::wstring_view wide, DWORD flags) {
    // The API reports a zero-length input as failure, so without this an empty text would come
    // back as nullopt.
    if (wide.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    if (n <= 0) return std::nullopt;
    // The input length is passed explicitly, so n counts no terminating null.
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::optional<std::string> utf16_to_utf8_strict(std::wstring_view wide) { return narrow(wide, WC_ERR_INVALID_CHARS); }

std::string utf16_to_utf8(std::wstring_view wide) { return narrow(wide, 0).value_or(std::string()); }

std::optional<std::wstring> utf8_to_utf16_strict(std::string_view utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::wstring utf8_to_utf16(std::string_view utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string system_message(unsigned long code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer and stores its address through the cast pointer, so it is
    // freed after the copy. No insert arguments are passed, so a %1 stays as text.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    const std::string code_text = "错误码 " + std::to_string(code);
    const std::string utf8 = utf16_to_utf8(text);
    // When the system has no text for the code, the number alone is returned.
    return utf8.empty() ? code_text : utf8 + "（" + code_text + "）";
}
