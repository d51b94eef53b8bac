// The per-user folder and the writability probe on Windows, through the wide-character API so
// that folder names in any script survive.

#include "system/data_dir.h"

#include "system/app_data.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

std::optional<std::filesystem::path> user_data_dir() {
    if (auto app_data = roaming_app_data_dir()) return *app_data / L"kuaishou-dl";
    return std::nullopt;
}

bool dir_is_writable(const std::filesystem::path& dir) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path probe =
            dir / (L".kuaishou-dl-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt));
        // Deleted by the system when the handle closes, even if the process ends first.
        const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                     nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}
