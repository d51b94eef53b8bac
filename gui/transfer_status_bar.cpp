/*
 * Shows a shared tally as three labels and a progress bar. A timer calls `refresh`, which feeds
 * the byte count to the speed meter before it asks for a speed, fills the labels and ends with
 * `show_progress`. The tally is held by reference, so it must outlive the bar.
 */
#include "gui/transfer_status_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "window/status_text.h"
#include "window/transfer_tally.h"

namespace {

constexpr int BAR_WIDTH = 260;
constexpr int LABEL_MARGIN = 6;

QString to_qstring(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

TransferStatusBar::TransferStatusBar(const TransferTally& tally, std::function<int()> running_crawls, QWidget* parent)
    : QStatusBar(parent),
      tally_(tally),
      running_crawls_(std::move(running_crawls)),
      crawls_(new QLabel),
      saved_(new QLabel),
      speed_(new QLabel),
      progress_(new QProgressBar),
      timer_(new QTimer(this)) {
    for (QLabel* label : {crawls_, saved_, speed_}) {
        label->setContentsMargins(LABEL_MARGIN, 0, LABEL_MARGIN, 0);
        addWidget(label);
    }
    progress_->setFixedWidth(BAR_WIDTH);
    addPermanentWidget(progress_);
    // Fills the labels before the first tick and gives the speed meter its first reading to
    // measure from.
    refresh();
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
    timer_->start(STATUS_REFRESH_MS);
}

void TransferStatusBar::refresh(SpeedMeter::Clock::time_point now) {
    speed_meter_.add(now, tally_.bytes_received.load(std::memory_order_relaxed));
    // An empty function counts as no crawls, which also forces the speed to zero.
    const int crawls = running_crawls_ ? running_crawls_() : 0;
    crawls_->setText(to_qstring(crawls_text(crawls)));
    saved_->setText(to_qstring(saved_text(tally_.videos_saved.load(std::memory_order_relaxed))));
    // Once nothing runs, nothing downloads: the window's last seconds no longer count.
    speed_->setText(to_qstring(speed_status_text(crawls > 0 ? speed_meter_.bytes_per_second() : 0)));
    show_progress();
}

void TransferStatusBar::show_progress() {
    const ProgressReading reading = read_progress(tally_);
    switch (reading.kind) {
    case ProgressReading::Kind::idle:
        progress_->setRange(0, ProgressReading::STEPS);
        progress_->setValue(0);
        break;
    case ProgressReading::Kind::busy:
        // An equal minimum and maximum of 0 is Qt's busy indicator; the other two cases set the
        // range again to leave it.
        progress_->setRange(0, 0);
        break;
    case ProgressReading::Kind::fraction:
        progress_->setRange(0, ProgressReading::STEPS);
        progress_->setValue(reading.steps);
        break;
    }
    progress_->setFormat(to_qstring(reading.text));
}
