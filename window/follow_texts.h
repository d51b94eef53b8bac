#pragma once

#include <string_view>

// The followed-creators list's texts and measures, the same in every front end. Measures are
// in logical pixels (96 per inch), like those of window/window_texts.h.

inline constexpr std::string_view FOLLOW_NAME_COLUMN = "名称";
inline constexpr std::string_view FOLLOW_ID_COLUMN = "用户ID";
inline constexpr std::string_view FOLLOW_LAST_SYNC_COLUMN = "上次同步";
inline constexpr std::string_view NEVER_SYNCED_TEXT = "—";
inline constexpr std::string_view FOLLOW_NAME_PLACEHOLDER = "名称（可选）";
inline constexpr std::string_view FOLLOW_NAME_TIP = "关注时记下的名称；关注的是“用户ID”一栏中的ID";
inline constexpr std::string_view FOLLOW_TEXT = "关注";
inline constexpr std::string_view UNFOLLOW_TEXT = "取消关注";
inline constexpr std::string_view SYNC_ALL_TEXT = "同步全部";

// The list starts this wide beside the log view; the user may drag it wider or narrower.
inline constexpr int FOLLOW_PANEL_WIDTH = 220;
