#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The system's pickers for the 设置 dialog's 浏览… buttons, modal over `owner`. Paths are UTF-8;
// nullopt when the user cancels. Each starts where `start` points, when that is a folder (or a
// file in one) that exists.

// A folder: the system's item dialog (IFileOpenDialog) where it can be made, the older folder
// browser elsewhere.
[[nodiscard]] std::optional<std::string> pick_folder(HWND owner, const std::string& start);

// A cookies.txt file that exists.
[[nodiscard]] std::optional<std::string> pick_cookies_file(HWND owner, const std::string& start);
