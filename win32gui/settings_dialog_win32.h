#pragma once

struct MainWindow;

// The 设置 dialog over the main window (settings_dialog_win32.cpp): modal, its owner taking no
// input while it is open. It shows config.yaml as the window core reads it and writes what 保存
// changed through it; the lines of 保存 and 检查登录 go to the main window's log view. Each call
// returns once the dialog has closed.

// 设置 pressed: without config.yaml, the line of why a crawl would not start is logged first;
// the dialog opens either way.
void on_settings(MainWindow& window);

// 开始下载 or 同步全部 pressed: while there is no config.yaml, logs why nothing can start and
// opens the dialog instead, and returns true. False, and nothing done, when the file is there.
[[nodiscard]] bool settings_instead_of_press(MainWindow& window);
