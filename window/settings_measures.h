#pragma once

// The 设置 dialog's measures, the same in every front end: widths in average characters of
// the dialog's font, heights in its lines. Spacing is the main window's (window_texts.h).

inline constexpr int SETTINGS_FOLDER_CHARS = 40;  // 保存位置's entry
inline constexpr int SETTINGS_FILE_CHARS = 30;    // the cookies.txt path's entry
inline constexpr int PASTE_BOX_CHARS = 50;        // the paste box
inline constexpr int PASTE_BOX_LINES = 5;
