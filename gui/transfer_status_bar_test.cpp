// The status bar's figures from the tally that crawls count into: the speed over its sliding
// window, the running downloads' bar, and the observers that fill the tally from many threads.

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <chrono>
#include <thread>
#include <vector>

#include "gui/post_to.h"
#include "gui/transfer_status_bar.h"
#include "window/speed_meter.h"
#include "window/status_text.h"
#include "window/transfer_tally.h"

using namespace std::chrono_literals;

namespace {

using Readings = QList<QPair<int, qulonglong>>;  // milliseconds, counter value

// Builds a fixed point on the meter's clock, so the speed rows need no sleeping and give exact
// results.
SpeedMeter::Clock::time_point at(int ms) { return SpeedMeter::Clock::time_point(std::chrono::milliseconds(ms)); }

}  // namespace

// One download as its crawl reports it: bytes on disk at the start, expected size, bytes
// received since.
struct DownloadState {
    // A `total` of 0 stands for a size that is not known.
    std::uint64_t on_disk = 0, total = 0, received = 0;
};
// The macro specializes a Qt template and has to stand at global scope, which is why
// `DownloadState` is outside the unnamed namespace. Qt needs it to carry the type in a test data
// column.
Q_DECLARE_METATYPE(DownloadState)

class TransferStatusBarTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot once per row that the slot of the same name plus `_data` has added, so
    // the two names must change together.
    void speed_over_the_window_data();
    void speed_over_the_window();
    void speed_text_data();
    void speed_text();
    void bar_sums_the_running_downloads_data();
    void bar_sums_the_running_downloads();
    void counts_and_crawls_are_shown();
    void observers_on_many_threads_add_up_and_give_back();
    void save_dir_arrives_on_the_windows_thread();
};

// Readings are running totals, not increments. In the burst row the last reading is at 5000 ms, so
// the 3 s window begins at 2000 ms: 9006000 - 9000000 = 6000 bytes over 3 s gives 2000 per second.
void TransferStatusBarTest::speed_over_the_window_data() {
    QTest::addColumn<Readings>("readings");
    QTest::addColumn<double>("expected");

    QTest::newRow("one reading is no speed") << Readings{{0, 5000}} << 0.0;
    QTest::newRow("one MiB in one second") << Readings{{0, 0}, {1000, 1048576}} << 1048576.0;
    QTest::newRow("steady over half-second readings") << Readings{{0, 0}, {500, 500}, {1000, 1000}, {1500, 1500}} << 1000.0;
    // Window of 3 s: the burst at the start has left it; only the last 3 s count.
    QTest::newRow("an old burst falls out")
        << Readings{{0, 0}, {1000, 9000000}, {2000, 9000000}, {3000, 9000000}, {4000, 9003000}, {5000, 9006000}}
        << 2000.0;
    QTest::newRow("no bytes for the whole window is zero")
        << Readings{{0, 0}, {1000, 4000}, {5000, 4000}, {6000, 4000}, {9000, 4000}} << 0.0;
    // No time has passed between the two readings, so the 100 bytes must give 0 and not a division
    // by zero.
    QTest::newRow("readings at the same time") << Readings{{1000, 0}, {1000, 100}} << 0.0;
}

void TransferStatusBarTest::speed_over_the_window() {
    QFETCH(Readings, readings);
    QFETCH(double, expected);
    SpeedMeter meter(3s);
    for (const auto& [ms, bytes] : readings) meter.add(at(ms), bytes);
    QCOMPARE(meter.bytes_per_second(), expected);
}

void TransferStatusBarTest::speed_text_data() {
    QTest::addColumn<double>("bytes_per_second");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << 0.0 << "0.0 KB/s";
    QTest::newRow("a KiB and a half") << 1536.0 << "1.5 KB/s";
    // The unit is chosen before rounding: 1048575 is below 1048576, so it stays in KB, and
    // 1023.999 then rounds to 1024.0.
    QTest::newRow("just under a MiB") << 1048575.0 << "1024.0 KB/s";
    QTest::newRow("one MiB and a quarter") << 1310720.0 << "1.25 MB/s";
}

void TransferStatusBarTest::speed_text() {
    QFETCH(double, bytes_per_second);
    QFETCH(QString, expected);
    // The leading `::` picks the free function; without it the name would mean this test slot.
    QCOMPARE(QString::fromStdString(::speed_text(bytes_per_second)), expected);
}

void TransferStatusBarTest::bar_sums_the_running_downloads_data() {
    QTest::addColumn<QList<DownloadState>>("downloads");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    constexpr std::uint64_t MIB = 1024 * 1024;
    QTest::newRow("nothing runs") << QList<DownloadState>{} << 1000 << 0 << "";
    QTest::newRow("one fresh download a quarter along")
        << QList<DownloadState>{{0, 4 * MIB, MIB}} << 1000 << 250 << "25.0% (1.00MB/4.00MB)";
    // 1 MiB on disk plus 1 received out of 3 is 666.67 steps: the bar's value is cut to 666, while
    // the text rounds to 66.7%.
    QTest::newRow("a resumed download counts what was on disk")
        << QList<DownloadState>{{MIB, 3 * MIB, MIB}} << 1000 << 666 << "66.7% (2.00MB/3.00MB)";
    // Bytes are summed before dividing: 2 of 8 MiB is 25%. Averaging the two downloads' own
    // shares, 50% and 16.7%, would give about 33%.
    QTest::newRow("two downloads summed")
        << QList<DownloadState>{{0, 2 * MIB, MIB}, {0, 6 * MIB, MIB}} << 1000 << 250 << "25.0% (2.00MB/8.00MB)";
    // 2 MiB arrive for an announced 1 MiB; both the value and the byte count in the text stop at
    // the total.
    QTest::newRow("more than announced is held at the end")
        << QList<DownloadState>{{0, MIB, 2 * MIB}} << 1000 << 1000 << "100.0% (1.00MB/1.00MB)";
    // One unknown size is enough to make the sum meaningless, even though the other download has a
    // total.
    QTest::newRow("a download of unknown size makes the bar busy")
        << QList<DownloadState>{{0, 2 * MIB, MIB}, {0, 0, MIB}} << 0 << 0 << "";
}

void TransferStatusBarTest::bar_sums_the_running_downloads() {
    QFETCH(QList<DownloadState>, downloads);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, text);

    TransferTally tally;
    // The last argument, the receiver of the save directory, stays empty because no directory is
    // reported here.
    TallyObserver observer(tally, post_to(this), {});
    for (const DownloadState& d : downloads) {
        observer.download_started(d.on_disk, d.total);
        observer.bytes_received(d.received);
    }
    // The bar is built after the downloads have reported, so the refresh in its constructor
    // already shows them and no timer tick is awaited.
    TransferStatusBar bar(tally, [] { return 1; });
    QCOMPARE(bar.progress_bar()->maximum(), maximum);
    // A maximum of 0 is the busy state, for which the row's value and text are mere fillers.
    if (maximum > 0) {
        QCOMPARE(bar.progress_bar()->value(), value);
        QCOMPARE(bar.progress_bar()->text(), text);
    }
}

void TransferStatusBarTest::counts_and_crawls_are_shown() {
    TransferTally tally;
    int crawls = 2;
    TransferStatusBar bar(tally, [&] { return crawls; });
    QCOMPARE(bar.crawls_label()->text(), QStringLiteral("正在爬取：2 个"));
    QCOMPARE(bar.saved_label()->text(), QStringLiteral("已保存视频：0 个"));
    QCOMPARE(bar.speed_label()->text(), QStringLiteral("速度：0.0 KB/s"));

    TallyObserver observer(tally, post_to(this), {});
    observer.video_saved();
    observer.video_saved();
    observer.download_started(0, 4096);
    crawls = 1;
    bar.refresh(SpeedMeter::Clock::now());
    observer.bytes_received(2048);
    // A reading time 2 s ahead replaces waiting: 2048 bytes over about 2 s is 1.0 KB/s. The few
    // milliseconds between the calls vanish in the rounding to one decimal.
    bar.refresh(SpeedMeter::Clock::now() + 2s);
    QCOMPARE(bar.crawls_label()->text(), QStringLiteral("正在爬取：1 个"));
    QCOMPARE(bar.saved_label()->text(), QStringLiteral("已保存视频：2 个"));
    QCOMPARE(bar.speed_label()->text(), QStringLiteral("速度：1.0 KB/s"));

    // The last crawl has ended: whatever the recent readings say, nothing downloads now.
    crawls = 0;
    // Later than the 2 s used above, so the meter's readings stay in time order.
    bar.refresh(SpeedMeter::Clock::now() + 2500ms);
    QCOMPARE(bar.crawls_label()->text(), QStringLiteral("正在爬取：0 个"));
    QCOMPARE(bar.speed_label()->text(), QStringLiteral("速度：0.0 KB/s"));
}

// Downloads report side by side, as crawls and several downloads at once do: the counters
// hold every byte, and once every download has ended (some after a second request) the
// running figures are back at zero.
void TransferStatusBarTest::observers_on_many_threads_add_up_and_give_back() {
    constexpr int threads = 4;
    constexpr int downloads_each = 50;
    constexpr int runs_each = 200;
    constexpr std::size_t run = 16384;

    TransferTally tally;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is captured by value because the loop goes on changing it while the thread runs; the
        // tally is the shared object under test.
        workers.emplace_back([&tally, this, t] {
            TallyObserver observer(tally, post_to(this), {});
            for (int d = 0; d < downloads_each; ++d) {
                const std::uint64_t on_disk = static_cast<std::uint64_t>(t) * 1000;
                // Every fifth download has no known size, so the unsized count is exercised beside
                // the summed totals.
                const std::uint64_t total = d % 5 == 0 ? 0 : on_disk + runs_each * run;
                // The report is made anew for each download and has no explicit end call: leaving
                // the loop body ends it and gives its running figures back. It points at the
                // observer, which therefore has to be declared before it.
                DownloadReport report(&observer);
                report.start(on_disk, total);
                for (int r = 0; r < runs_each; ++r) {
                    // Some downloads need a second request half-way, which starts from empty.
                    if (d % 3 == 0 && r == runs_each / 2) report.start(0, total);
                    report.received(run);
                }
                if (d % 2 == 0) observer.video_saved();
            }
        });
    }
    // Joining first makes all the threads' counts visible here and keeps `tally` alive for as long
    // as they use it.
    for (std::thread& w : workers) w.join();

    // Bytes from before a second request still count as received: 4 * 50 * 200 * 16384 =
    // 655360000.
    QCOMPARE(tally.bytes_received.load(), static_cast<std::uint64_t>(threads) * downloads_each * runs_each * run);
    // Even values of `d` save a video: 25 of 50 per thread, 100 in all.
    QCOMPARE(tally.videos_saved.load(), static_cast<std::uint64_t>(threads * downloads_each / 2));
    // A second `start` must replace the first one's share; if it were added on top, these figures
    // would stay above zero.
    QCOMPARE(tally.running_downloads.load(), 0);
    QCOMPARE(tally.unsized_downloads.load(), 0);
    QCOMPARE(tally.running_done.load(), 0u);
    QCOMPARE(tally.running_total.load(), 0u);
}

void TransferStatusBarTest::save_dir_arrives_on_the_windows_thread() {
    QList<QPair<QString, bool>> arrived;
    TransferTally tally;
    TallyObserver observer(tally, post_to(this), [&](std::filesystem::path path) {
        arrived << qMakePair(QString::fromStdString(path.string()), QThread::currentThread() == thread());
    });
    // The thread is joined before the check, so the report has certainly been made, while this
    // thread has not yet run its event loop to deliver it.
    std::thread([&] { observer.save_dir_ready("/videos/u1"); }).join();
    QVERIFY(arrived.isEmpty());  // handed over, not called on the crawl's thread
    // Runs the event loop until the call arrives or the wait times out. The extra parentheses keep
    // the commas in the list type from splitting the macro's arguments.
    QTRY_COMPARE(arrived, (QList<QPair<QString, bool>>{{QStringLiteral("/videos/u1"), true}}));
}

// Supplies the application object that the widgets and the posted calls need.
QTEST_MAIN(TransferStatusBarTest)
#include "transfer_status_bar_test.moc"
