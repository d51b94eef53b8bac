// A check of the start-up entry against a real registry (Windows, or Wine with a throw-away
// prefix): the Run value appears with the box, holds the quoted program and --minimized, reads
// back as current or stale, and goes again without touching the other values of the key.
//
// Prints one line per check and "N passed, N failed"; exits non-zero when a check failed.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "system/autostart.h"
#include "util/files.h"

namespace {

int PASSED = 0;
int FAILED = 0;

constexpr wchar_t RUN_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

void check(bool ok, const std::string& what, const std::string& detail = {}) {
    (ok ? PASSED : FAILED) += 1;
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : " -- ", detail.c_str());
}

std::string narrow(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Direct registry access, independent of the code under test.
std::optional<std::wstring> read_raw(const wchar_t* name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    DWORD capacity = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, name, RRF_RT_REG_SZ, nullptr, data.data(), &capacity) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(capacity / sizeof(wchar_t));
    while (!data.empty() && data.back() == L'\0') data.pop_back();
    return data;
}

void write_raw(const wchar_t* name, const std::wstring& data) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

void delete_raw(const wchar_t* name) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

}  // namespace

int main() {
    const auto saved = read_raw(L"kuaishou-dl");
    delete_raw(L"kuaishou-dl");
    // A neighbour that must survive every change.
    write_raw(L"ksdl-neighbour", L"C:\\other.exe");

    const std::filesystem::path program = path_from_utf8("C:\\Program Files\\快手 下载\\快手视频下载.exe");
    check(read_autostart(program) == AutostartState::Absent, "absent before the box is checked");

    const AutostartChange on = enable_autostart(program);
    check(on.ok, "enable succeeds", on.message);
    const auto value = read_raw(L"kuaishou-dl");
    check(value && narrow(*value) == "\"C:\\Program Files\\快手 下载\\快手视频下载.exe\" --minimized",
          "the value is the quoted program and --minimized", value ? narrow(*value) : "(none)");
    check(read_autostart(program) == AutostartState::Current, "reads back as current");
    check(read_autostart(path_from_utf8("D:\\moved\\快手视频下载.exe")) == AutostartState::Stale,
          "a moved program reads it as stale");

    const AutostartChange off = disable_autostart();
    check(off.ok, "disable succeeds", off.message);
    check(!read_raw(L"kuaishou-dl"), "the value is gone");
    check(read_autostart(program) == AutostartState::Absent, "reads back as absent");
    check(read_raw(L"ksdl-neighbour") == std::wstring(L"C:\\other.exe"), "the other values stay");
    check(disable_autostart().ok, "disabling an absent value is no error");

    delete_raw(L"ksdl-neighbour");
    if (saved) write_raw(L"kuaishou-dl", *saved);
    std::printf("%d passed, %d failed\n", PASSED, FAILED);
    return FAILED == 0 ? 0 : 1;
}
