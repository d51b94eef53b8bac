/*
 * Lays out a check box and an hour count for automatic sync, and a second check box for autostart.
 * The interval is one number in which 0 means off: the constructor splits it into a tick and a
 * count, and hours() joins them again. Later autostart states go through the same show_autostart
 * call as the first.
 */
#include "gui/auto_sync_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include "config/run_keys.h"
#include "window/auto_sync_setting.h"
#include "window/window_texts.h"

AutoSyncRow::AutoSyncRow(int hours, AutostartState autostart)
    : auto_sync_check_(new QCheckBox(QString::fromUtf8(AUTO_SYNC_TEXT))),
      hours_box_(new QSpinBox),
      autostart_check_(new QCheckBox(QString::fromUtf8(AUTOSTART_TEXT))) {
    hours_box_->setRange(1, MAX_AUTO_SYNC_HOURS);
    // With sync off, 0 lies below the range and would be clamped to 1, so the default is shown
    // instead.
    hours_box_->setValue(hours > 0 ? hours : DEFAULT_AUTO_SYNC_HOURS);
    auto_sync_check_->setChecked(hours > 0);
    hours_box_->setEnabled(hours > 0);
    auto* every = new QLabel(QString::fromUtf8(AUTO_SYNC_EVERY_TEXT));
    every->setBuddy(hours_box_);
    // The check box, the box and the labels take the widths their texts need in the font in
    // use (their size hints are measured with it); the row keeps them at the left.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(CELL_SPACING);
    row->addWidget(auto_sync_check_);
    row->addWidget(every);
    row->addWidget(hours_box_);
    row->addWidget(new QLabel(QString::fromUtf8(AUTO_SYNC_HOURS_TEXT)));
    row->addSpacing(CHOICE_SPACING);
    row->addWidget(autostart_check_);
    row->addStretch(1);
    show_autostart(autostart);
    // This connection does not exist yet when setChecked runs above, which is why the constructor
    // sets the enabled state itself.
    QObject::connect(auto_sync_check_, &QCheckBox::toggled, hours_box_, &QSpinBox::setEnabled);
}

int AutoSyncRow::hours() const { return auto_sync_check_->isChecked() ? hours_box_->value() : 0; }

void AutoSyncRow::show_autostart(AutostartState state) {
    // Outside Stale the third state is turned off again, so that clicks switch only between ticked
    // and unticked.
    autostart_check_->setTristate(state == AutostartState::Stale);
    switch (state) {
        case AutostartState::Absent: autostart_check_->setCheckState(Qt::Unchecked); break;
        case AutostartState::Current: autostart_check_->setCheckState(Qt::Checked); break;
        case AutostartState::Stale: autostart_check_->setCheckState(Qt::PartiallyChecked); break;
    }
    autostart_check_->setToolTip(state == AutostartState::Stale ? QString::fromUtf8(AUTOSTART_STALE_TIP) : QString());
}
