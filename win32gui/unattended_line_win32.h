#pragma once

#include "system/autostart.h"

struct MainWindow;

// The line under the crawl choices, as the Win32 window draws it: 自动同步 [ ] 每 [N] 小时 and
// 开机自动启动 [ ]. What its texts say and what a change does are the same in both windows
// (window/auto_sync_setting.h, window/auto_sync_schedule.h, system/autostart.h).

// Made after the choices, so that Tab reaches them next. `hours`: the configuration's period,
// 0 when automatic sync is off (the box then shows the default). The start-up box shows what
// the entry holds now; nothing is written until it is clicked.
void create_unattended_line(MainWindow& window, int hours);

// The period in force: the box's hours while 自动同步 is checked, else 0.
[[nodiscard]] int auto_sync_hours(const MainWindow& window);

// 自动同步 clicked: the box takes input only while it is checked.
void enable_hours_box(MainWindow& window);

// A click on 开机自动启动 writes the entry for this program (also over a stale one, which the
// box shows half checked) or removes it, then shows what is there.
void on_autostart_click(MainWindow& window);
