// Starting with the session on Windows: the current user's Run key, which Explorer reads at
// sign-in. Only the one value is ever touched.

#include "system/autostart.h"

#include <windows.h>

#include "system/autostart_entry.h"
#include "util/wide_text_win32.h"

namespace {

constexpr wchar_t RUN_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t RUN_VALUE[] = L"kuaishou-dl";

// The value's text; nothing when there is no such value (or it is not text).
std::optional<std::wstring> read_run_value() {
    DWORD size = 0;
    LSTATUS rc = RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, RRF_RT_REG_SZ, nullptr, nullptr, &size);
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        DWORD capacity = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        rc = RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, RRF_RT_REG_SZ, nullptr, data.data(), &capacity);
        if (rc == ERROR_SUCCESS) {
            data.resize(capacity / sizeof(wchar_t));
            while (!data.empty() && data.back() == L'\0') data.pop_back();
            return data;
        }
        size = capacity;
    }
    return std::nullopt;
}

}  // namespace

AutostartState read_autostart(const std::filesystem::path& program) {
    const auto value = read_run_value();
    if (!value) {
        // A value of another type still stands in the way of ours.
        DWORD type = 0;
        const LSTATUS rc = RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, RRF_RT_ANY, &type, nullptr, nullptr);
        return rc == ERROR_SUCCESS ? AutostartState::Stale : AutostartState::Absent;
    }
    return *value == utf8_to_utf16(run_value_command(program)) ? AutostartState::Current : AutostartState::Stale;
}

AutostartChange enable_autostart(const std::filesystem::path& program) {
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return {false, "无法打开注册表项 " + autostart_place() + "：" + system_message(rc)};
    const std::wstring command = utf8_to_utf16(run_value_command(program));
    rc = RegSetValueExW(key, RUN_VALUE, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return {false, "无法写入注册表值 " + autostart_place() + "：" + system_message(rc)};
    return {true, {}};
}

AutostartChange disable_autostart() {
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_SET_VALUE, &key);
    if (rc == ERROR_FILE_NOT_FOUND) return {true, {}};
    if (rc != ERROR_SUCCESS) return {false, "无法打开注册表项 " + autostart_place() + "：" + system_message(rc)};
    rc = RegDeleteValueW(key, RUN_VALUE);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
        return {false, "无法删除注册表值 " + autostart_place() + "：" + system_message(rc)};
    return {true, {}};
}

std::string autostart_place() {
    return "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\" + std::string(AUTOSTART_NAME);
}
