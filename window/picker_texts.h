#pragma once

// The texts of the pickers that the 设置 dialog's 浏览… buttons open, the same in every front end.

inline constexpr const char* PICK_FOLDER_TITLE = "选择保存位置";
inline constexpr const char* PICK_COOKIES_TITLE = "选择 cookies.txt 文件";
inline constexpr const char* COOKIES_FILE_TYPE = "Cookie 文件（*.txt）";
inline constexpr const char* ALL_FILES_TYPE = "所有文件（*.*）";
