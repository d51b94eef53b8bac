#include "system/app_data.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>

namespace {

std::optional<std::filesystem::path> known_folder(const wchar_t* variable, int csidl) {
    if (const wchar_t* value = _wgetenv(variable); value && *value) {
        const std::filesystem::path base(value);
        if (base.is_absolute()) return base;
    }
    wchar_t buffer[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) return std::filesystem::path(buffer);
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> roaming_app_data_dir() { return known_folder(L"APPDATA", CSIDL_APPDATA); }

std::optional<std::filesystem::path> local_app_data_dir() { return known_folder(L"LOCALAPPDATA", CSIDL_LOCAL_APPDATA); }
