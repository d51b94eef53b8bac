#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "system/autostart.h"

class LogView;

// The texts of the window's unattended controls, the same in every front end.
inline constexpr const char* AUTO_SYNC_TEXT = "自动同步";
inline constexpr const char* AUTO_SYNC_EVERY_TEXT = "每";
inline constexpr const char* AUTO_SYNC_HOURS_TEXT = "小时";
inline constexpr const char* AUTOSTART_TEXT = "开机自动启动";
inline constexpr const char* AUTOSTART_STALE_TIP = "开机自动启动项启动的是另一位置的程序：单击以改为本程序";
inline constexpr const char* TRAY_SHOW_TEXT = "显示窗口";
inline constexpr const char* TRAY_SYNC_NOW_TEXT = "立即同步全部";
inline constexpr const char* TRAY_QUIT_TEXT = "退出";
inline constexpr const char* HIDDEN_TO_TRAY_NOTICE = "窗口已隐藏到通知区域，自动同步仍在进行；在图标的菜单中选择 退出 可结束程序";
inline constexpr int DEFAULT_AUTO_SYNC_HOURS = 6;

// Stores the window's 自动同步 choice in config.yaml as `auto_sync_hours` (0: off), changing
// only that key. Nothing when it was stored, else one "[WARN]" line that says why not.
[[nodiscard]] std::optional<std::string> save_auto_sync_hours(int hours);

// A click on 开机自动启动 that asks for the start-up entry (`want`) or for none: writes the entry
// for `program` or removes it, logs one "[WARN] 开机自动启动未能更改：…" line to `view` when that
// fails, and returns what the entry holds afterwards, for the box to show.
[[nodiscard]] AutostartState change_autostart(const std::filesystem::path& program, bool want, LogView* view);
