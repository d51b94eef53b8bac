// The registry seam on Windows: HKEY_CURRENT_USER\Environment through the wide-character
// registry API. Text crosses the boundary as UTF-16 and is UTF-8 inside the program.

#include "pathreg/registry.h"

#include <windows.h>

#include <string_view>

namespace {

constexpr wchar_t ENVIRONMENT_KEY[] = L"Environment";
constexpr wchar_t PATH_VALUE[] = L"PATH";

// Strict in both directions: a PATH with a broken surrogate pair must fail rather than be
// written back with replacement characters in place of a user's directory.
std::optional<std::string> to_utf8(std::wstring_view wide) {
    if (wide.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::optional<std::wstring> to_utf16(std::string_view utf8) {
    if (utf8.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The system's own description of a registry error code, in the user's language.
std::string system_error_text(LSTATUS code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n > 0 && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    const std::string code_text = "错误码 " + std::to_string(static_cast<long>(code));
    const auto utf8 = to_utf8(text);
    return utf8 && !utf8->empty() ? *utf8 + "（" + code_text + "）" : code_text;
}

HKEY as_hkey(void* handle) { return static_cast<HKEY>(handle); }

}  // namespace

EnvironmentKey::EnvironmentKey() {
    HKEY key = nullptr;
    const LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, ENVIRONMENT_KEY, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    if (rc != ERROR_SUCCESS) {
        open_error_ = "无法打开注册表项HKEY_CURRENT_USER\\Environment：" + system_error_text(rc);
        return;
    }
    handle_ = key;
}

EnvironmentKey::~EnvironmentKey() {
    if (handle_) RegCloseKey(as_hkey(handle_));
}

RegistryText EnvironmentKey::read_path() const {
    if (!handle_) return {std::nullopt, open_error_};
    // The value can grow between the size query and the read; ask again until it fits.
    std::wstring data;
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS rc = RegQueryValueExW(as_hkey(handle_), PATH_VALUE, nullptr, &type, nullptr, &size);
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
        data.assign(size / sizeof(wchar_t) + 1, L'\0');
        DWORD capacity = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        rc = RegQueryValueExW(as_hkey(handle_), PATH_VALUE, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                              &capacity);
        if (rc == ERROR_SUCCESS) {
            data.resize(capacity / sizeof(wchar_t));
            break;
        }
        if (rc != ERROR_MORE_DATA) break;
        size = capacity;
    }
    if (rc == ERROR_FILE_NOT_FOUND) return {std::nullopt, "注册表中不存在PATH值"};
    if (rc != ERROR_SUCCESS) return {std::nullopt, "无法读取PATH值：" + system_error_text(rc)};
    if (type != REG_SZ && type != REG_EXPAND_SZ) return {std::nullopt, "PATH值不是文本类型"};
    // Stored strings usually, but not always, carry their terminating null.
    while (!data.empty() && data.back() == L'\0') data.pop_back();
    auto text = to_utf8(data);
    if (!text) return {std::nullopt, "PATH值含有无效的UTF-16文本"};
    return {std::move(text), {}};
}

RegistryStatus EnvironmentKey::write_path(const std::string& text) {
    if (!handle_) return {false, open_error_};
    const auto wide = to_utf16(text);
    if (!wide) return {false, "新的PATH不是有效的UTF-8文本"};
    const DWORD bytes = static_cast<DWORD>((wide->size() + 1) * sizeof(wchar_t));
    const LSTATUS rc = RegSetValueExW(as_hkey(handle_), PATH_VALUE, 0, REG_EXPAND_SZ,
                                      reinterpret_cast<const BYTE*>(wide->c_str()), bytes);
    if (rc != ERROR_SUCCESS) return {false, "无法写入PATH值：" + system_error_text(rc)};
    return {true, {}};
}
