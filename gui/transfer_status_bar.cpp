#include "gui/transfer_status_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

#include "gui/transfer_tally.h"

namespace {

constexpr int BAR_STEPS = 1000;
constexpr int BAR_WIDTH = 260;
constexpr int LABEL_MARGIN = 6;
constexpr double MIB = 1024.0 * 1024.0;

QString megabytes(std::uint64_t bytes) { return QString::number(static_cast<double>(bytes) / MIB, 'f', 2); }

}  // namespace

QString speed_text(double bytes_per_second) {
    const double kib = bytes_per_second / 1024;
    if (kib < 1024) return QString::number(kib, 'f', 1) + QStringLiteral(" KB/s");
    return QString::number(kib / 1024, 'f', 2) + QStringLiteral(" MB/s");
}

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
    refresh();
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
    timer_->start(REFRESH_MS);
}

void TransferStatusBar::refresh(SpeedMeter::Clock::time_point now) {
    speed_meter_.add(now, tally_.bytes_received.load(std::memory_order_relaxed));
    const int crawls = running_crawls_ ? running_crawls_() : 0;
    crawls_->setText(QStringLiteral("正在爬取：%1 个").arg(crawls));
    saved_->setText(QStringLiteral("已保存视频：%1 个").arg(tally_.videos_saved.load(std::memory_order_relaxed)));
    // Once nothing runs, nothing downloads: the window's last seconds no longer count.
    speed_->setText(QStringLiteral("速度：") + speed_text(crawls > 0 ? speed_meter_.bytes_per_second() : 0));
    show_progress();
}

// The counters change while they are read: what is shown is held within range.
void TransferStatusBar::show_progress() {
    const int downloads = tally_.running_downloads.load(std::memory_order_relaxed);
    const std::uint64_t total = tally_.running_total.load(std::memory_order_relaxed);
    const std::uint64_t done = std::min(tally_.running_done.load(std::memory_order_relaxed), total);
    if (downloads <= 0) {
        progress_->setRange(0, BAR_STEPS);
        progress_->setValue(0);
        progress_->setFormat(QString());
        return;
    }
    if (tally_.unsized_downloads.load(std::memory_order_relaxed) > 0 || total == 0) {
        // A download of unknown size has no fraction to show: the bar only says it runs.
        progress_->setRange(0, 0);
        progress_->setFormat(QString());
        return;
    }
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    progress_->setRange(0, BAR_STEPS);
    progress_->setValue(static_cast<int>(fraction * BAR_STEPS));
    progress_->setFormat(QStringLiteral("%1% (%2MB/%3MB)")
                             .arg(QString::number(fraction * 100, 'f', 1), megabytes(done), megabytes(total)));
}
