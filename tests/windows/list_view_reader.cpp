/*
 * Reads another process's list view through a block of memory lent in that process. For titles and
 * cells, a request struct goes to the block's start, SendMessageW passes its address there, and
 * the list writes its text further on, which remote_text copies back. SendMessageW returns only
 * after the list has answered, so one block can serve cell after cell. The public functions take a
 * block of their own for the length of the call and return nullopt when it cannot be had.
 */
#include "tests/windows/list_view_reader.h"

#include <commctrl.h>

#include <cwchar>

#include "tests/windows/remote_memory.h"

namespace {

constexpr int TEXT_CHARS = 1024;
constexpr std::size_t TEXT_AT = 256;  // past the item or column struct
// With 2-byte wchar_t this is 256 + 1024 * 2 = 2304 bytes.
constexpr std::size_t TEXT_MEMORY = TEXT_AT + TEXT_CHARS * sizeof(wchar_t);

// Copies the whole text area, then cuts it at the first null. c_str() adds a null of its own, so
// wcslen stops after 1024 characters at the latest.
std::wstring remote_text(const RemoteMemory& memory) {
    std::wstring text(TEXT_CHARS, L'\0');
    memory.read(TEXT_AT, text.data(), TEXT_CHARS * sizeof(wchar_t));
    text.resize(std::wcslen(text.c_str()));
    return text;
}

// Asks the header control, which keeps the columns. Without a header the count is 0, so the
// callers return empty results rather than nullopt.
int column_count(HWND list) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::wstring cell(HWND list, const RemoteMemory& memory, int row, int column) {
    LVITEMW item{};
    item.iSubItem = column;
    // An address in the list's process: it is only handed over inside the struct and must not be
    // dereferenced here.
    item.pszText = reinterpret_cast<wchar_t*>(memory.at(TEXT_AT));
    item.cchTextMax = TEXT_CHARS;
    memory.write(0, &item, sizeof item);
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(memory.at(0)));
    return remote_text(memory);
}

}  // namespace

std::optional<std::vector<std::wstring>> list_view_columns(HWND list) {
    const RemoteMemory memory(list, TEXT_MEMORY);
    if (!memory.ok()) return std::nullopt;
    std::vector<std::wstring> titles;
    for (int c = 0; c < column_count(list); ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = reinterpret_cast<wchar_t*>(memory.at(TEXT_AT));
        column.cchTextMax = TEXT_CHARS;
        memory.write(0, &column, sizeof column);
        SendMessageW(list, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(memory.at(0)));
        titles.push_back(remote_text(memory));
    }
    return titles;
}

std::optional<std::vector<std::vector<std::wstring>>> list_view_rows(HWND list) {
    const RemoteMemory memory(list, TEXT_MEMORY);
    if (!memory.ok()) return std::nullopt;
    const int columns = column_count(list);
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::vector<std::wstring>> rows(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < columns; ++c) rows[static_cast<std::size_t>(r)].push_back(cell(list, memory, r, c));
    }
    return rows;
}

std::optional<POINT> list_view_row_point(HWND list, int row) {
    const RemoteMemory memory(list, sizeof(RECT));
    if (!memory.ok()) return std::nullopt;
    RECT r{};
    // LVM_GETITEMRECT reads `left` as the choice of rectangle before overwriting it, so the struct
    // has to be written across first.
    r.left = LVIR_LABEL;
    memory.write(0, &r, sizeof r);
    if (!SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(memory.at(0)))) return std::nullopt;
    memory.read(0, &r, sizeof r);
    // The rectangle is in the list's client coordinates: left 10 and right 110 give x = 60, which
    // ClientToScreen then shifts to the screen.
    POINT point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (!ClientToScreen(list, &point)) return std::nullopt;
    return point;
}

std::optional<std::vector<ColumnFit>> list_view_column_fits(HWND list) {
    const auto titles = list_view_columns(list);
    const RemoteMemory memory(list, TEXT_MEMORY);
    if (!titles || !memory.ok()) return std::nullopt;
    std::vector<ColumnFit> fits;
    for (std::size_t c = 0; c < titles->size(); ++c) {
        const std::wstring& title = (*titles)[c];
        // LVM_GETSTRINGWIDTHW takes a bare string, so the title goes to offset 0 with its null.
        // remote_text gives at most 1024 characters, so at most 1025 * 2 = 2050 of the 2304 bytes
        // are used.
        memory.write(0, title.c_str(), (title.size() + 1) * sizeof(wchar_t));
        fits.push_back({static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0)),
                        static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(memory.at(0))))});
    }
    return fits;
}
