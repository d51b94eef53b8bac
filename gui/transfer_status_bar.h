#pragma once

#include <QStatusBar>

#include <functional>

#include "window/speed_meter.h"

class QLabel;
class QProgressBar;
class QTimer;
struct TransferTally;

// The window's status bar: how many crawls run, how many videos were saved since the window
// opened, the total download speed, and one progress bar for the downloads running now
// (their bytes summed). It reads the tally on a timer, a few times a second, and never on a
// download's own time.
class TransferStatusBar final : public QStatusBar {
public:
    // `running_crawls` is asked on the window's thread at every refresh.
    TransferStatusBar(const TransferTally& tally, std::function<int()> running_crawls, QWidget* parent = nullptr);

    // Reads the tally and shows it now; `now` is the time of the reading, for the speed.
    void refresh(SpeedMeter::Clock::time_point now = SpeedMeter::Clock::now());

    QLabel* crawls_label() const { return crawls_; }
    QLabel* saved_label() const { return saved_; }
    QLabel* speed_label() const { return speed_; }
    QProgressBar* progress_bar() const { return progress_; }

private:
    void show_progress();

    const TransferTally& tally_;
    std::function<int()> running_crawls_;
    SpeedMeter speed_meter_;
    QLabel* crawls_;
    QLabel* saved_;
    QLabel* speed_;
    QProgressBar* progress_;
    QTimer* timer_;
};
