// The window's controls around running crawls, against the local fake of the service: 停止
// in the middle of a slow download and in the pause between pages, one press for two crawls,
// the status bar's figures for a crawl of known size, 打开保存目录, and 只下载新视频.

#include <QCheckBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <string>

#include "gui/log_view_widget.h"
#include "gui/main_window.h"
#include "gui/transfer_status_bar.h"
#include "runlog/runlog.h"
#include "system/program_dir.h"
#include "tests/support/fake_service_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/video_bytes.h"

namespace {

constexpr int CRAWL_WAIT_MS = 60000;
// A stop lands at the crawl's next safe point, within about a second; the machine may be busy.
constexpr int STOP_WAIT_MS = 1500;
constexpr std::uintmax_t MIB = 1024 * 1024;
constexpr std::uintmax_t SLOW_SIZE = 6 * MIB;  // 64 KiB every 40 ms: about four seconds

std::uintmax_t size_of(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

// Receives what the window asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT

public slots:
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

}  // namespace

class WindowControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stop_during_a_download_keeps_a_prefix_that_the_next_press_resumes();
    void stop_during_the_pause_between_pages();
    void one_stop_ends_two_crawls();
    void number_box_runs_videos_of_one_crawl_at_once();
    void status_bar_counts_a_crawl_of_known_size();
    void open_dir_opens_the_latest_crawls_folder();
    void check_box_runs_the_next_crawl_in_sync_mode();

private:
    void press_start(const QString& user_id);
    bool view_has(const QString& text) const { return root_->log_text()->toPlainText().contains(text); }
    int stop_and_time(const QStringList& stopped_lines);
    std::filesystem::path save_dir(const std::string& user_id) const { return dir_.path() / "videos" / user_id; }
    std::filesystem::path requests_file() const { return dir_.path() / "requests.jsonl"; }
    QString stopped_line(int count, const std::string& user_id) const {
        return QStringLiteral("[INFO] 爬取已停止，本次完整下载视频 %1 个，保存路径：%2")
            .arg(count)
            .arg(QString::fromStdString(save_dir(user_id).string()));
    }
    int feed_requests_of(const QString& user_id) const;
    int video_requests() const;

    TempDir dir_;
    FakeServiceProcess service_;
    MainWindow* root_ = nullptr;
};

void WindowControlsTest::initTestCase() {
    // slow-a and slow-b get one slow video, pair two; pauser one quick video and a second
    // page after the pause; known two videos of known size.
    dir_.write("scenario.json", R"({
      "pages_by_user": {
        "slow-a": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "慢", "id": "3001", "photoUrls": [{"url": "{base}/v/slow"}]}}]}},
        "slow-b": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "慢", "id": "3001", "photoUrls": [{"url": "{base}/v/slow"}]}}]}},
        "pauser": {
          "": {"result": 1, "pcursor": "page2", "feeds": [
            {"photo": {"caption": "quick", "id": "4001", "photoUrls": [{"url": "{base}/v/small"}]}}]},
          "page2": {"result": 1, "pcursor": "", "feeds": []}},
        "pair": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "一", "id": "5001", "photoUrls": [{"url": "{base}/v/slow"}]}},
          {"photo": {"caption": "二", "id": "5002", "photoUrls": [{"url": "{base}/v/slow"}]}}]}},
        "known": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "first", "id": "1001", "photoUrls": [{"url": "{base}/v/first"}]}},
          {"photo": {"caption": "second", "id": "1002", "photoUrls": [{"url": "{base}/v/second"}]}}]}}
      },
      "videos": {
        "slow": {"size": 6291456, "trickle_seconds": 0.04},
        "small": {"size": 1000},
        "first": {"size": 1572864},
        "second": {"size": 300000}
      }
    })");
    const std::string base = service_.start(dir_.path() / "scenario.json", requests_file());
    QVERIFY2(!base.empty(), "the fake service does not start");
    // The pause between pages is long: a crawl that reaches it stays there until stopped.
    dir_.write("config.yaml", "api_url: '" + base + "/feed'\n"
                              "timeout: 5\n"
                              "interval: 30\n"
                              "save_dir_prefix: '" + (dir_.path() / "videos").string() + "/{user_id}'\n"
                              "headers:\n"
                              "  User-Agent: 'TestAgent/1.0'\n"
                              "  Referer: 'https://www.kuaishou.com/profile/{user_id}'\n"
                              "  profile_referer: 'https://www.kuaishou.com/profile/{user_id}'\n");
    set_program_dir(dir_.path());
    init_log_file(dir_.path());
    start_log_file();
}

void WindowControlsTest::init() {
    root_ = new MainWindow;
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_));
}

void WindowControlsTest::cleanup() {
    // Deleting the window stops and waits for whatever still runs after a failure.
    delete root_;
    root_ = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir_.path() / "videos", ec);
}

void WindowControlsTest::press_start(const QString& user_id) {
    root_->user_id_entry()->setText(user_id);
    QTest::mouseClick(root_->start_btn(), Qt::LeftButton);
}

// Presses 停止 and returns the milliseconds until every one of `stopped_lines` is in the
// view, or -1.
int WindowControlsTest::stop_and_time(const QStringList& stopped_lines) {
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(root_->stop_btn(), Qt::LeftButton);
    const bool all = wait_until(
        [&] {
            for (const QString& line : stopped_lines)
                if (!view_has(line)) return false;
            return true;
        },
        CRAWL_WAIT_MS);
    const int ms = all ? static_cast<int>(timer.elapsed()) : -1;
    qInfo("stopped after %d ms", ms);
    return ms;
}

int WindowControlsTest::feed_requests_of(const QString& user_id) const {
    int count = 0;
    for (const QJsonObject& request : recorded_requests(requests_file())) {
        if (request.value(QStringLiteral("method")).toString() != QStringLiteral("POST")) continue;
        const QJsonObject body = QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
        if (body.value(QStringLiteral("user_id")).toString() == user_id) ++count;
    }
    return count;
}

int WindowControlsTest::video_requests() const {
    int count = 0;
    for (const QJsonObject& request : recorded_requests(requests_file()))
        if (request.value(QStringLiteral("path")).toString().startsWith(QStringLiteral("/v/"))) ++count;
    return count;
}

void WindowControlsTest::stop_during_a_download_keeps_a_prefix_that_the_next_press_resumes() {
    const std::filesystem::path video = save_dir("slow-a") / "慢_3001.mp4";
    QVERIFY(!root_->stop_btn()->isEnabled());
    press_start(QStringLiteral("slow-a"));
    QVERIFY(root_->stop_btn()->isEnabled());

    // Mid-download the status bar shows one crawl, a speed and a bar part-way along.
    QVERIFY2(wait_until([&] { return size_of(video) >= MIB && root_->status_bar()->progress_bar()->value() > 0; },
                        CRAWL_WAIT_MS),
             "the slow download does not get going");
    TransferStatusBar& bar = *root_->status_bar();
    QCOMPARE(bar.crawls_label()->text(), QStringLiteral("正在爬取：1 个"));
    QVERIFY(bar.progress_bar()->value() < bar.progress_bar()->maximum());
    QVERIFY2(bar.progress_bar()->text().endsWith(QStringLiteral("/6.00MB)")), qPrintable(bar.progress_bar()->text()));
    QVERIFY2(wait_until([&] { return bar.speed_label()->text() != QStringLiteral("速度：0.0 KB/s"); }, 3000),
             "no speed shown");

    const int ms = stop_and_time({stopped_line(0, "slow-a")});
    QVERIFY2(ms >= 0 && ms < STOP_WAIT_MS, qPrintable(QString::number(ms)));
    QVERIFY(view_has(QStringLiteral("[WARN] 下载已停止，下次可继续下载：") + QString::fromStdString(video.string())));
    QVERIFY(!view_has(QStringLiteral("[DONE]")));
    QTRY_VERIFY(!root_->stop_btn()->isEnabled());

    // What is on disk is exactly what arrived: a prefix of the video, every byte counted.
    const std::string source = video_bytes(SLOW_SIZE, 4);
    const std::string partial = dir_.read(video);
    QVERIFY(partial.size() >= MIB && partial.size() < SLOW_SIZE);
    QVERIFY(source.compare(0, partial.size(), partial) == 0);
    QCOMPARE(root_->tally().bytes_received.load(), static_cast<std::uint64_t>(partial.size()));

    // The next press asks for the rest only, and the file ends whole.
    press_start(QStringLiteral("slow-a"));
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[DONE] 爬取完成！累计完整下载视频 1 个")); }, CRAWL_WAIT_MS),
             "the resumed crawl does not end");
    const QString range = QStringLiteral("bytes=%1-").arg(partial.size());
    bool asked_for_rest = false;
    for (const QJsonObject& request : recorded_requests(requests_file())) {
        if (request.value(QStringLiteral("method")).toString() != QStringLiteral("GET")) continue;
        for (const QJsonValue& header : request.value(QStringLiteral("headers")).toArray())
            if (header.toArray().at(0).toString() == QStringLiteral("Range") && header.toArray().at(1).toString() == range)
                asked_for_rest = true;
    }
    QVERIFY2(asked_for_rest, qPrintable(range));
    QVERIFY(dir_.read(video) == source);
    QCOMPARE(root_->tally().bytes_received.load(), static_cast<std::uint64_t>(SLOW_SIZE));
}

void WindowControlsTest::stop_during_the_pause_between_pages() {
    press_start(QStringLiteral("pauser"));
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[OK] 下载完成：")); }, CRAWL_WAIT_MS),
             "the first page does not finish");
    // In the pause now: the second page is not asked for until the interval has passed.
    QTest::qWait(300);
    QCOMPARE(feed_requests_of(QStringLiteral("pauser")), 1);

    const int ms = stop_and_time({stopped_line(1, "pauser")});
    QVERIFY2(ms >= 0 && ms < STOP_WAIT_MS, qPrintable(QString::number(ms)));
    QTRY_VERIFY(!root_->stop_btn()->isEnabled());
    QCOMPARE(feed_requests_of(QStringLiteral("pauser")), 1);
    QVERIFY(!view_has(QStringLiteral("[DONE]")));
}

void WindowControlsTest::one_stop_ends_two_crawls() {
    press_start(QStringLiteral("slow-a"));
    press_start(QStringLiteral("slow-b"));
    QCOMPARE(root_->status_bar()->crawls_label()->text(), QStringLiteral("正在爬取：2 个"));
    QVERIFY2(wait_until(
                 [&] {
                     return size_of(save_dir("slow-a") / "慢_3001.mp4") >= MIB &&
                            size_of(save_dir("slow-b") / "慢_3001.mp4") >= MIB;
                 },
                 CRAWL_WAIT_MS),
             "the two downloads do not get going");
    // One bar for both: their sizes summed.
    QTRY_VERIFY2(root_->status_bar()->progress_bar()->text().endsWith(QStringLiteral("/12.00MB)")),
                 qPrintable(root_->status_bar()->progress_bar()->text()));

    const int ms = stop_and_time({stopped_line(0, "slow-a"), stopped_line(0, "slow-b")});
    QVERIFY2(ms >= 0 && ms < STOP_WAIT_MS, qPrintable(QString::number(ms)));
    QTRY_VERIFY(!root_->stop_btn()->isEnabled());
    QTRY_COMPARE(root_->status_bar()->crawls_label()->text(), QStringLiteral("正在爬取：0 个"));
    QCOMPARE(root_->status_bar()->progress_bar()->value(), 0);
    QCOMPARE(root_->tally().running_downloads.load(), 0);
}

// 同时下载 reaches the crawl: one crawl downloads both of its slow videos side by side, and
// the bar sums them; one press of 停止 ends both downloads.
void WindowControlsTest::number_box_runs_videos_of_one_crawl_at_once() {
    root_->jobs_box()->setValue(2);
    press_start(QStringLiteral("pair"));
    QVERIFY2(wait_until(
                 [&] {
                     return size_of(save_dir("pair") / "一_5001.mp4") >= MIB && size_of(save_dir("pair") / "二_5002.mp4") >= MIB;
                 },
                 CRAWL_WAIT_MS),
             "the two videos do not download at once");
    QTRY_VERIFY2(root_->status_bar()->progress_bar()->text().endsWith(QStringLiteral("/12.00MB)")),
                 qPrintable(root_->status_bar()->progress_bar()->text()));
    QCOMPARE(root_->status_bar()->crawls_label()->text(), QStringLiteral("正在爬取：1 个"));

    const int ms = stop_and_time({stopped_line(0, "pair")});
    QVERIFY2(ms >= 0 && ms < STOP_WAIT_MS, qPrintable(QString::number(ms)));
    QCOMPARE(root_->log_text()->toPlainText().count(QStringLiteral("[WARN] 下载已停止，下次可继续下载：")), 2);
    QTRY_VERIFY(!root_->stop_btn()->isEnabled());
    const TransferTally& tally = root_->tally();
    QCOMPARE(tally.running_downloads.load(), 0);
    QCOMPARE(tally.bytes_received.load(),
             static_cast<std::uint64_t>(size_of(save_dir("pair") / "一_5001.mp4") + size_of(save_dir("pair") / "二_5002.mp4")));
}

void WindowControlsTest::status_bar_counts_a_crawl_of_known_size() {
    press_start(QStringLiteral("known"));
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[DONE] 爬取完成！累计完整下载视频 2 个")); }, CRAWL_WAIT_MS),
             "the crawl does not end");
    QTRY_COMPARE(root_->status_bar()->crawls_label()->text(), QStringLiteral("正在爬取：0 个"));
    root_->status_bar()->refresh();
    QCOMPARE(root_->status_bar()->saved_label()->text(), QStringLiteral("已保存视频：2 个"));
    const TransferTally& tally = root_->tally();
    QCOMPARE(tally.bytes_received.load(), 1572864u + 300000u);
    // Every download gave back what it added to the running figures.
    QCOMPARE(tally.running_downloads.load(), 0);
    QCOMPARE(tally.running_done.load(), 0u);
    QCOMPARE(tally.running_total.load(), 0u);
    QCOMPARE(root_->status_bar()->progress_bar()->value(), 0);

    // A second crawl finds both complete: nothing saved, nothing received.
    press_start(QStringLiteral("known"));
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[DONE] 爬取完成！累计完整下载视频 0 个")); }, CRAWL_WAIT_MS),
             "the second crawl does not end");
    root_->status_bar()->refresh();
    QCOMPARE(root_->status_bar()->saved_label()->text(), QStringLiteral("已保存视频：2 个"));
    QCOMPARE(tally.bytes_received.load(), 1572864u + 300000u);
}

void WindowControlsTest::open_dir_opens_the_latest_crawls_folder() {
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    QVERIFY(!root_->open_dir_btn()->isEnabled());

    press_start(QStringLiteral("known"));
    QTRY_VERIFY(root_->open_dir_btn()->isEnabled());
    QTest::mouseClick(root_->open_dir_btn(), Qt::LeftButton);
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(save_dir("known").string()))});

    // A later crawl's folder takes over once it exists.
    press_start(QStringLiteral("pauser"));
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[OK] 保存目录创建成功：") +
                                              QString::fromStdString(save_dir("pauser").string())); },
                        CRAWL_WAIT_MS),
             "the second crawl makes no folder");
    QTRY_VERIFY(root_->open_dir_btn()->toolTip() == QString::fromStdString(save_dir("pauser").string()));
    QTest::mouseClick(root_->open_dir_btn(), Qt::LeftButton);
    QCOMPARE(opened.urls.size(), 2);
    QCOMPARE(opened.urls.last(), QUrl::fromLocalFile(QString::fromStdString(save_dir("pauser").string())));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// 只下载新视频 reaches the crawl: checked, the first press records both videos in the folder's
// archive and the second ends at the first page without asking the video host anything;
// unchecked again, the next press probes every video as a plain crawl does.
void WindowControlsTest::check_box_runs_the_next_crawl_in_sync_mode() {
    const QString done_line = QStringLiteral("[DONE] 爬取完成！累计完整下载视频 %1 个");
    const QString sync_end = QStringLiteral("[INFO] 本页视频均已下载，同步结束");
    auto crawl_and_count = [&](int saved) {
        root_->log_text()->clear();
        const int before = video_requests();
        press_start(QStringLiteral("known"));
        if (!wait_until([&] { return view_has(done_line.arg(saved)); }, CRAWL_WAIT_MS)) return -1;
        if (!wait_until([&] { return !root_->stop_btn()->isEnabled(); }, CRAWL_WAIT_MS)) return -1;
        return video_requests() - before;
    };

    root_->sync_check()->setChecked(true);
    QVERIFY(crawl_and_count(2) > 0);
    QVERIFY(std::filesystem::is_regular_file(save_dir("known") / ".kuaishou-dl.sqlite3"));
    QVERIFY(!view_has(sync_end));

    QCOMPARE(crawl_and_count(0), 0);
    QVERIFY(view_has(sync_end));

    root_->sync_check()->setChecked(false);
    QCOMPARE(crawl_and_count(0), 2);  // one size probe per video
    QVERIFY(!view_has(sync_end));
}

QTEST_MAIN(WindowControlsTest)
#include "window_controls_test.moc"
