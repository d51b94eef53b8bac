#pragma once

#include <string_view>

// The main window's texts and its measures, the same in every front end. Measures are in
// logical pixels (96 per inch); a front end scales them to the screen it draws on.

inline constexpr std::string_view WINDOW_TITLE = "快手视频下载工具（Pelmo）";
inline constexpr std::string_view USER_ID_LABEL = "用户ID：";
inline constexpr std::string_view MAX_PAGES_LABEL = "最大页数（留空=全部）：";
inline constexpr std::string_view START_TEXT = "开始下载";
inline constexpr std::string_view STOP_TEXT = "停止";
inline constexpr std::string_view SYNC_TEXT = "只下载新视频";
inline constexpr std::string_view JOBS_LABEL = "同时下载：";
inline constexpr std::string_view OPEN_DIR_TEXT = "打开保存目录";

inline constexpr int WINDOW_WIDTH = 800;
inline constexpr int WINDOW_HEIGHT = 600;
inline constexpr int FRAME_MARGIN = 10;      // around the input row
inline constexpr int CELL_SPACING = 5;       // around each label and entry of the row
inline constexpr int BUTTON_SPACING_X = 10;  // left and right of each button of the row
inline constexpr int BUTTON_SPACING_Y = 5;   // above and below each button of the row
inline constexpr int LOG_SPACING = 10;       // around the log view
inline constexpr int CHOICE_SPACING = 20;    // between the choices under the row
inline constexpr int USER_ID_CHARS = 30;     // the entries' widths, in average characters
inline constexpr int MAX_PAGES_CHARS = 10;
inline constexpr int VIEW_COLUMNS = 100;     // the log view's requested size, in characters
inline constexpr int VIEW_LINES = 30;
inline constexpr std::string_view LOG_FONT_FAMILY = "Consolas";
inline constexpr int LOG_FONT_POINTS = 9;
