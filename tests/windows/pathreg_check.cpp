// A check of the Windows side of PATH registration against a real registry (Windows, or Wine
// with a throw-away prefix): the registry variant and the PATH membership test. The user's
// PATH value is saved first and put back afterwards, whatever happens in between.
//
// Prints one line per check and "N passed, N failed"; exits non-zero when a check failed.

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "system/path_membership.h"
#include "pathreg/pathreg.h"

namespace {

int PASSED = 0;
int FAILED = 0;

// Counts and prints the outcome but never stops the run, so a failed check doesn't keep main from
// restoring the user's value.
void check(bool ok, const std::string& what, const std::string& detail = {}) {
    (ok ? PASSED : FAILED) += 1;
    std::printf("%s %s%s%s\n", ok ? "ok  " : "FAIL", what.c_str(), detail.empty() ? "" : " -- ", detail.c_str());
}

std::string narrow(const std::wstring& text) {
    // The first call only measures. The length is passed explicitly, so no terminating null is
    // counted in `n`.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

struct RawValue {
    DWORD type = 0;
    std::wstring data;  // without the terminating null
};

// Direct registry access, independent of the code under test.
std::optional<RawValue> read_raw() {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<RawValue> out;
    if (RegQueryValueExW(key, L"PATH", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        // The first query gave the size in bytes. One extra character leaves room beyond the
        // stored data.
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        DWORD capacity = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, L"PATH", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &capacity) ==
            ERROR_SUCCESS) {
            // `capacity` now holds the bytes actually read. Registry strings may be stored with or
            // without a null, so trailing ones are dropped: "C:\a" stored with its null is 10
            // bytes, resized to 5 characters, then trimmed to 4.
            data.resize(capacity / sizeof(wchar_t));
            while (!data.empty() && data.back() == L'\0') data.pop_back();
            out = RawValue{type, data};
        }
    }
    RegCloseKey(key);
    return out;
}

// Mirrors read_raw: nullopt deletes the value, so a PATH that was absent can be put back as
// absent.
void write_raw(const std::optional<RawValue>& value) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the null: 4 characters give (4 + 1) * 2 = 10.
    if (value)
        RegSetValueExW(key, L"PATH", 0, value->type, reinterpret_cast<const BYTE*>(value->data.c_str()),
                       static_cast<DWORD>((value->data.size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, L"PATH");
    RegCloseKey(key);
}

void check_registry() {
    // The space and the non-ASCII characters make the checks cover the conversion between UTF-8
    // and UTF-16 too.
    const std::string dir = "C:\\快手 工具";
    struct Case {
        const char* what;
        std::wstring stored;
        DWORD type;
    };
    // %USERPROFILE% must come back as written, not expanded. The last case ends in a character
    // that takes two UTF-16 units.
    const Case cases[] = {
        {"expandable value", L"C:\\a;%USERPROFILE%\\b", REG_EXPAND_SZ},
        {"plain string value", L"C:\\a;%USERPROFILE%\\b", REG_SZ},
        {"empty value", L"", REG_SZ},
        {"long value, character outside the BMP", L"C:\\" + std::wstring(5000, L'x') + L"\U0001F600", REG_EXPAND_SZ},
    };
    for (const auto& c : cases) {
        // Overwrites what the previous case left, so no case depends on another.
        write_raw(RawValue{c.type, c.stored});
        const PathResult result = add_to_path_windows(dir);
        const auto after = read_raw();
        check(result.ok && result.message == "已成功添加到用户级PATH：" + dir + "\n提示：重启命令行/终端后生效",
              std::string(c.what) + ": success message", result.message);
        // Existing text must stay untouched, with the separator and folder appended:
        // "C:\a;%USERPROFILE%\b" becomes "C:\a;%USERPROFILE%\b;C:\快手 工具".
        check(after && narrow(after->data) == narrow(c.stored) + ";" + dir, std::string(c.what) + ": stored text",
              after ? narrow(after->data).substr(0, 80) : "(missing)");
        // Expected for the values stored as REG_SZ as well.
        check(after && after->type == REG_EXPAND_SZ, std::string(c.what) + ": type REG_EXPAND_SZ",
              after ? std::to_string(after->type) : "(missing)");
    }

    write_raw(std::nullopt);
    const PathResult missing = add_to_path_windows(dir);
    // Only the start and end of the message are fixed; the reason between them may vary.
    check(!missing.ok && missing.message.rfind("Windows添加PATH失败：", 0) == 0 &&
              missing.message.ends_with("（可手动添加）"),
          "missing value: failure message", missing.message);
    check(!read_raw(), "missing value: not created");
}

void check_membership() {
    // Passes a fixed working folder, so these checks don't depend on where the program is started.
    const auto contains = [](const char* list, const char* dir) {
        return path_list_contains(list, dir, "C:\\work", PathStyle::Windows);
    };
    check(contains("C:\\Windows;D:\\Tools\\", "d:/tools"), "membership: case and separators ignored");
    check(contains("C:\\Windows;;D:\\x", "C:\\work"), "membership: empty entry is the working folder");
    check(!contains("C:\\Windows;D:\\Tools2", "D:\\Tools"), "membership: other folder");

    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    const std::wstring saved = _wgetenv(L"PATH") ? _wgetenv(L"PATH") : L"";
    // Changes only this process's environment, not the registry. The added backslash makes the
    // entry differ from `cwd` by its trailing separator alone.
    _wputenv_s(L"PATH", (L"C:\\nowhere;" + std::wstring(cwd) + L"\\").c_str());
    check(is_in_path(std::filesystem::path(cwd)), "is_in_path: working folder with trailing separator");
    _wputenv_s(L"PATH", L"C:\\nowhere");
    check(!is_in_path(std::filesystem::path(cwd)), "is_in_path: folder not listed");
    _wputenv_s(L"PATH", saved.c_str());
}

}  // namespace

int main() {
    // Must come before check_registry, which overwrites and finally deletes the value.
    const auto saved = read_raw();
    check_registry();
    write_raw(saved);
    // Presence is compared first, so the dereferences after it run only when both reads hold a
    // value.
    check(read_raw().has_value() == saved.has_value() &&
              (!saved || (read_raw()->data == saved->data && read_raw()->type == saved->type)),
          "user PATH restored");
    check_membership();
    std::printf("%d passed, %d failed\n", PASSED, FAILED);
    return FAILED == 0 ? 0 : 1;
}
