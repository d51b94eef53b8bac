// The registry seam on Windows: HKEY_CURRENT_USER\Environment through the wide-character
// registry API. Text crosses the boundary as UTF-16 and is UTF-8 inside the program.

#include "pathreg/registry.h"

#include <windows.h>

#include <string_view>

#include "util/wide_text_win32.h"

namespace {

constexpr wchar_t ENVIRONMENT_KEY[] = L"Environment";
constexpr wchar_t PATH_VALUE[] = L"PATH";

std::string system_error_text(LSTATUS code) { return system_message(static_cast<unsigned long>(code)); }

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
    auto text = utf16_to_utf8_strict(data);
    if (!text) return {std::nullopt, "PATH值含有无效的UTF-16文本"};
    return {std::move(text), {}};
}

RegistryStatus EnvironmentKey::write_path(const std::string& text) {
    if (!handle_) return {false, open_error_};
    const auto wide = utf8_to_utf16_strict(text);
    if (!wide) return {false, "新的PATH不是有效的UTF-8文本"};
    const DWORD bytes = static_cast<DWORD>((wide->size() + 1) * sizeof(wchar_t));
    const LSTATUS rc = RegSetValueExW(as_hkey(handle_), PATH_VALUE, 0, REG_EXPAND_SZ,
                                      reinterpret_cast<const BYTE*>(wide->c_str()), bytes);
    if (rc != ERROR_SUCCESS) return {false, "无法写入PATH值：" + system_error_text(rc)};
    return {true, {}};
}

void announce_environment_change() {
    // Explorer re-reads the user's environment on this message, so that consoles opened from
    // it after the change see the new PATH. A window that does not answer is not waited for.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                        SMTO_ABORTIFHUNG, 5000, &result);
}
