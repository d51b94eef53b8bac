#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// A list view (report view) of another process, read as a person sees it. The list keeps its
// texts in its own process, and its messages carry pointers that Windows does not carry from
// one process to another: they point into memory lent in the list's process (VirtualAllocEx)
// and read back from there. Nothing when that memory cannot be had.

// The column titles, left to right.
std::optional<std::vector<std::wstring>> list_view_columns(HWND list);

// Every row, top to bottom, each its cells' texts in the order of the columns.
std::optional<std::vector<std::vector<std::wstring>>> list_view_rows(HWND list);

// The middle of row `row`'s first cell, on the screen; nothing when there is no such row.
std::optional<POINT> list_view_row_point(HWND list, int row);

// Each column's width beside its title's width measured in the list's own font.
struct ColumnFit {
    int width = 0;
    int title = 0;
};
std::optional<std::vector<ColumnFit>> list_view_column_fits(HWND list);
