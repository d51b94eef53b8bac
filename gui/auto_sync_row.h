#pragma once

#include <QWidget>

#include "system/autostart.h"

class QCheckBox;
class QSpinBox;

// The row under the crawl choices: 自动同步 [ ] 每 [N] 小时 and 开机自动启动 [ ]. It only shows
// the choices; what a change does is the window's.
class AutoSyncRow final : public QWidget {
public:
    // `hours`: the configuration's period, 0 when automatic sync is off. `autostart`: what the
    // start-up entry holds now; a stale one shows half checked.
    AutoSyncRow(int hours, AutostartState autostart);

    QCheckBox* auto_sync_check() const { return auto_sync_check_; }
    QSpinBox* hours_box() const { return hours_box_; }
    QCheckBox* autostart_check() const { return autostart_check_; }

    // The period in force: the box's hours while 自动同步 is checked, else 0.
    int hours() const;

    // Shows the start-up entry's state.
    void show_autostart(AutostartState state);

private:
    QCheckBox* auto_sync_check_;
    QSpinBox* hours_box_;
    QCheckBox* autostart_check_;
};
