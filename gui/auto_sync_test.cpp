// The window unattended, against the local fake of the service and a clock the test moves:
// the timer syncs the followed list with no press, the notices read from the window's notice
// seam, × hiding the window to the notification area while automatic sync is on, --minimized,
// and the start-up entry following its check box.

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <string>

#include "gui/auto_sync_row.h"
#include "gui/log_view_widget.h"
#include "gui/main_window.h"
#include "runlog/runlog.h"
#include "system/program_dir.h"
#include "tests/support/fake_service_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/video_bytes.h"
#include "window/auto_sync_schedule.h"

namespace {
constexpr int CRAWL_WAIT_MS = 60000;
}  // namespace

class AutoSyncTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void the_timer_syncs_the_list_with_no_press();
    void a_failing_creator_gives_the_failure_notice();
    void off_nothing_runs();
    void close_hides_while_auto_sync_is_on();
    void minimized_starts_hidden();
    void autostart_box_writes_and_removes_the_entry();

private:
    void open_window(bool tray = false);
    void write_config(const std::string& extra);
    bool view_has(const QString& text) const { return root_->log_text()->toPlainText().contains(text); }
    int view_count(const QString& text) const { return root_->log_text()->toPlainText().count(text); }
    std::filesystem::path save_dir(const std::string& user_id) const { return dir_.path() / "videos" / user_id; }
    int feed_requests_of(const QString& user_id) const {
        int count = 0;
        for (const QJsonObject& request : recorded_requests(dir_.path() / "requests.jsonl")) {
            const auto body = QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
            if (request.value(QStringLiteral("method")).toString() == QStringLiteral("POST") &&
                body.value(QStringLiteral("user_id")).toString() == user_id)
                ++count;
        }
        return count;
    }

    TempDir dir_;
    FakeServiceProcess service_;
    std::string base_;
    MainWindow* root_ = nullptr;
    WallTime now_ = WallClock::now();  // the window's clock: moves only when the test moves it
    QStringList notices_;
};

void AutoSyncTest::initTestCase() {
    dir_.write("scenario.json", R"({
      "pages_by_user": {
        "fa": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "甲", "id": "7001", "photoUrls": [{"url": "{base}/v/a"}]}}]}},
        "fb": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "乙", "id": "7002", "photoUrls": [{"url": "{base}/v/bb"}]}}]}},
        "bad": {"": {"result": 109, "error_msg": "请登录"}}
      },
      "videos": {
        "a": {"size": 3000},
        "bb": {"size": 70000}
      }
    })");
    base_ = service_.start(dir_.path() / "scenario.json", dir_.path() / "requests.jsonl");
    QVERIFY2(!base_.empty(), "the fake service does not start");
    set_program_dir(dir_.path());
    init_log_file(dir_.path());
    start_log_file();
}

void AutoSyncTest::write_config(const std::string& extra) {
    dir_.write("config.yaml", "api_url: '" + base_ + "/feed'\n"
                              "timeout: 5\n"
                              "interval: 0\n"
                              "save_dir_prefix: '" + (dir_.path() / "videos").string() + "/{user_id}'\n"
                              "headers:\n"
                              "  User-Agent: 'TestAgent/1.0'\n"
                              "  Referer: 'https://www.kuaishou.com/profile/{user_id}'\n"
                              "  profile_referer: 'https://www.kuaishou.com/profile/{user_id}'\n" + extra);
}

void AutoSyncTest::open_window(bool tray) {
    delete root_;
    WindowSeams seams;
    seams.clock.now = [this] { return now_; };
    seams.clock.tick = std::chrono::milliseconds(50);
    seams.tray = tray;
    seams.notice = [this](const QString& text) { notices_ << text; };
    root_ = new MainWindow(std::move(seams));
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_));
}

void AutoSyncTest::cleanup() {
    delete root_;
    root_ = nullptr;
    notices_.clear();
    std::error_code ec;
    std::filesystem::remove_all(dir_.path() / "videos", ec);
    std::filesystem::remove(dir_.path() / "follow.txt", ec);
}

void AutoSyncTest::the_timer_syncs_the_list_with_no_press() {
    write_config("auto_sync_hours: 2\n");
    dir_.write("follow.txt", "fa 甲\nfb\n");
    open_window();
    QVERIFY(root_->auto_sync_row()->auto_sync_check()->isChecked());
    QCOMPARE(root_->auto_sync_row()->hours_box()->value(), 2);

    // Never synced: the first tick starts a run, in sync mode, with no press.
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[DONE] 全部用户处理完毕")); }, CRAWL_WAIT_MS),
             qPrintable(root_->log_text()->toPlainText()));
    const QString text = root_->log_text()->toPlainText();
    const auto start_at = text.indexOf(QStringLiteral("[INFO] 自动同步开始（每 2 小时）"));
    QVERIFY2(start_at >= 0, qPrintable(text));
    QVERIFY(start_at < text.indexOf(QStringLiteral("[INFO] ===== 用户 1/2：甲（fa）=====")));
    QVERIFY(view_has(QStringLiteral("[INFO] ===== 用户 2/2：fb =====")));
    QCOMPARE(feed_requests_of(QStringLiteral("fa")), 1);
    QCOMPARE(feed_requests_of(QStringLiteral("fb")), 1);
    QCOMPARE(dir_.read(save_dir("fa") / "甲_7001.mp4"), video_bytes(3000, 1));
    QCOMPARE(dir_.read(save_dir("fb") / "乙_7002.mp4"), video_bytes(70000, 2));
    // Sync mode: the folders have archives.
    QVERIFY(std::filesystem::exists(save_dir("fa") / ".kuaishou-dl.sqlite3"));
    QTRY_COMPARE(notices_, QStringList({QStringLiteral("同步完成：新视频 2 个（来自 2 位作者）")}));
    QTRY_COMPARE(root_->next_sync_label()->text(),
                 QString::fromStdString(next_auto_sync_text(now_ + std::chrono::hours(2))));

    // Ticks go on while the clock stands: no second run.
    QTest::qWait(400);
    QCOMPARE(view_count(QStringLiteral("自动同步开始")), 1);

    // Two hours later the next run: nothing new, so no notice.
    now_ += std::chrono::hours(2);
    QVERIFY2(wait_until([&] { return view_count(QStringLiteral("[DONE] 全部用户处理完毕")) == 2; }, CRAWL_WAIT_MS),
             qPrintable(root_->log_text()->toPlainText()));
    QCOMPARE(view_count(QStringLiteral("自动同步开始")), 2);
    QCOMPARE(feed_requests_of(QStringLiteral("fb")), 2);
    QTest::qWait(200);
    QCOMPARE(notices_.size(), 1);

    // A window opened afresh (on a clock that agrees with the archives' again) finds the
    // list just synced: it waits for the period.
    now_ = WallClock::now();
    open_window();
    QTest::qWait(400);
    QCOMPARE(view_count(QStringLiteral("自动同步开始")), 0);
    QVERIFY(root_->next_sync_label()->text().startsWith(QStringLiteral("下次自动同步：")));
}

void AutoSyncTest::a_failing_creator_gives_the_failure_notice() {
    write_config("auto_sync_hours: 1\nconcurrent_downloads: 2\n");
    dir_.write("follow.txt", "fa 甲\nbad 过期的\n");
    open_window();
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[DONE] 全部用户处理完毕")); }, CRAWL_WAIT_MS),
             qPrintable(root_->log_text()->toPlainText()));
    QTRY_COMPARE(notices_, QStringList({QStringLiteral("同步失败：过期的，接口返回异常。Cookie 可能已过期，请在 设置 中更新")}));
    // The window's 同时下载 (from the configuration here) and the run's line.
    QCOMPARE(root_->jobs_box()->value(), 2);
    QVERIFY(view_has(QStringLiteral("[INFO] 自动同步开始（每 1 小时）")));
}

void AutoSyncTest::off_nothing_runs() {
    write_config("");
    dir_.write("follow.txt", "fa\n");
    // The service's record of requests holds the earlier cases' too.
    const int before = feed_requests_of(QStringLiteral("fa"));
    open_window();
    QVERIFY(!root_->auto_sync_row()->auto_sync_check()->isChecked());
    QTest::qWait(400);
    QCOMPARE(feed_requests_of(QStringLiteral("fa")), before);
    QVERIFY(root_->next_sync_label()->text().isEmpty());

    // Checked by hand: the list was never synced, so the run starts at once.
    root_->auto_sync_row()->hours_box()->setValue(3);
    QTest::mouseClick(root_->auto_sync_row()->auto_sync_check(), Qt::LeftButton);
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[INFO] 自动同步开始（每 3 小时）")); }, CRAWL_WAIT_MS),
             qPrintable(root_->log_text()->toPlainText()));
    QVERIFY(wait_until([&] { return view_has(QStringLiteral("[DONE] 全部用户处理完毕")); }, CRAWL_WAIT_MS));
}

void AutoSyncTest::close_hides_while_auto_sync_is_on() {
    write_config("auto_sync_hours: 5\n");
    dir_.write("follow.txt", "");
    open_window(/*tray=*/true);
    // On: × hides the window and says so, once.
    QVERIFY(!root_->close());
    QVERIFY(!root_->isVisible());
    root_->show();
    QVERIFY(!root_->close());
    QVERIFY(!root_->isVisible());
    QCOMPARE(notices_.size(), 1);
    QVERIFY2(notices_[0].contains(QStringLiteral("通知区域")), qPrintable(notices_[0]));

    // Off: × ends the program as before.
    root_->show();
    QTest::mouseClick(root_->auto_sync_row()->auto_sync_check(), Qt::LeftButton);
    QVERIFY(!root_->auto_sync_row()->auto_sync_check()->isChecked());
    QVERIFY(root_->close());

    // Without a notification area × ends it whatever the choice.
    write_config("auto_sync_hours: 5\n");
    open_window(/*tray=*/false);
    QVERIFY(root_->auto_sync_row()->auto_sync_check()->isChecked());
    QVERIFY(root_->close());
}

void AutoSyncTest::minimized_starts_hidden() {
    write_config("");
    for (const bool tray : {true, false}) {
        delete root_;
        WindowSeams seams;
        seams.tray = tray;
        root_ = new MainWindow(std::move(seams));
        root_->show_at_start(/*minimized=*/true);
        QTest::qWait(50);
        if (tray) {
            QVERIFY(!root_->isVisible());
        } else {
            QVERIFY(root_->isVisible());
            QVERIFY(root_->isMinimized());
        }
    }
    delete root_;
    root_ = new MainWindow;
    root_->show_at_start(/*minimized=*/false);
    QVERIFY(root_->isVisible());
    QVERIFY(!root_->isMinimized());
}

void AutoSyncTest::autostart_box_writes_and_removes_the_entry() {
    ScopedEnv xdg("XDG_CONFIG_HOME", (dir_.path() / "xdg").string());
    const auto entry = dir_.path() / "xdg" / "autostart" / "kuaishou-dl.desktop";
    write_config("");
    open_window();
    QCheckBox* box = root_->auto_sync_row()->autostart_check();
    QVERIFY(!box->isChecked());
    QVERIFY(!std::filesystem::exists(entry));

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->isChecked());
    QVERIFY(std::filesystem::exists(entry));
    const std::string program = locate_program(nullptr).string();
    QVERIFY2(dir_.read(entry).find("\nExec=\"" + program + "\" --minimized\n") != std::string::npos, dir_.read(entry).c_str());

    // A window opened later shows what is there.
    open_window();
    QVERIFY(root_->auto_sync_row()->autostart_check()->isChecked());
    QTest::mouseClick(root_->auto_sync_row()->autostart_check(), Qt::LeftButton);
    QVERIFY(!root_->auto_sync_row()->autostart_check()->isChecked());
    QVERIFY(!std::filesystem::exists(entry));

    // An entry for a program elsewhere shows half checked; a click writes this program's.
    dir_.write("xdg/autostart/kuaishou-dl.desktop", "[Desktop Entry]\nType=Application\nName=k\nExec=\"/old/kuaishou-dl\" --minimized\n");
    open_window();
    box = root_->auto_sync_row()->autostart_check();
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(box->checkState(), Qt::Checked);
    QVERIFY(dir_.read(entry).find("\nExec=\"" + program + "\" --minimized\n") != std::string::npos);
}

QTEST_MAIN(AutoSyncTest)
#include "auto_sync_test.moc"
