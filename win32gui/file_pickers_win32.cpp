#include "win32gui/file_pickers_win32.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "util/files.h"
#include "util/wide_text_win32.h"
#include "window/picker_texts.h"

namespace fs = std::filesystem;

namespace {

// COM on the window's thread while a picker is open, as it was before afterwards.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

struct Release {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComPtr = std::unique_ptr<T, Release>;

struct FreeTaskMemory {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};

// The folder a picker opens in: `start` when it is a folder, the folder of `start` when that
// is one; empty otherwise.
fs::path existing_folder(const std::string& start) {
    if (start.empty()) return {};
    const fs::path path = path_from_utf8(start);
    std::error_code ec;
    if (fs::is_directory(path, ec)) return path;
    if (path.has_parent_path() && fs::is_directory(path.parent_path(), ec)) return path.parent_path();
    return {};
}

// What the item dialog gave: `shown` false when it could not be made at all.
struct ItemDialogResult {
    bool shown = false;
    std::optional<std::string> folder;
};

ItemDialogResult folder_by_item_dialog(HWND owner, const fs::path& start) {
    IFileOpenDialog* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&made))))
        return {};
    const ComPtr<IFileOpenDialog> dialog(made);
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(utf8_to_utf16(PICK_FOLDER_TITLE).c_str());
    IShellItem* folder = nullptr;
    if (!start.empty() && SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                                                reinterpret_cast<void**>(&folder)))) {
        dialog->SetFolder(folder);
        folder->Release();
    }
    const HRESULT shown = dialog->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return {true, std::nullopt};
    if (FAILED(shown)) return {};
    IShellItem* picked = nullptr;
    if (FAILED(dialog->GetResult(&picked))) return {true, std::nullopt};
    const ComPtr<IShellItem> item(picked);
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return {true, std::nullopt};
    const std::unique_ptr<wchar_t, FreeTaskMemory> owned(path);
    return {true, utf16_to_utf8(path)};
}

int CALLBACK browser_opened(HWND browser, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

std::optional<std::string> folder_by_browser(HWND owner, const fs::path& start) {
    const std::wstring title = utf8_to_utf16(PICK_FOLDER_TITLE);
    const std::wstring from = start.wstring();
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = browser_opened;
    info.lParam = from.empty() ? 0 : reinterpret_cast<LPARAM>(from.c_str());
    const std::unique_ptr<ITEMIDLIST, FreeTaskMemory> picked(SHBrowseForFolderW(&info));
    if (!picked) return std::nullopt;
    std::wstring path(MAX_PATH, L'\0');
    if (!SHGetPathFromIDListW(picked.get(), path.data())) return std::nullopt;
    path.resize(wcslen(path.c_str()));
    return utf16_to_utf8(path);
}

}  // namespace

std::optional<std::string> pick_folder(HWND owner, const std::string& start) {
    const ComScope com;
    const fs::path from = existing_folder(start);
    ItemDialogResult result = folder_by_item_dialog(owner, from);
    if (result.shown) return std::move(result.folder);
    return folder_by_browser(owner, from);
}

std::optional<std::string> pick_cookies_file(HWND owner, const std::string& start) {
    const fs::path from = existing_folder(start);
    // The types as the dialog takes them: name and pattern of each, each ended by a NUL, and
    // one NUL more at the end.
    std::wstring types;
    for (const auto& [name, pattern] : {std::pair{COOKIES_FILE_TYPE, L"*.txt"}, {ALL_FILES_TYPE, L"*.*"}}) {
        types += utf8_to_utf16(name) + L'\0';
        types += std::wstring(pattern) + L'\0';
    }
    const std::wstring title = utf8_to_utf16(PICK_COOKIES_TITLE);
    const std::wstring folder = from.wstring();
    std::vector<wchar_t> file(32768, L'\0');
    std::error_code ec;
    if (const fs::path named = path_from_utf8(start); !start.empty() && fs::is_regular_file(named, ec)) {
        const std::wstring name = named.filename().wstring();
        std::copy(name.begin(), name.end(), file.begin());
    }
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = types.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    return utf16_to_utf8(file.data());
}
