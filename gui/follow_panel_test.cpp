// The followed-creators list beside the log view, against the local fake of the service:
// 关注 and 取消关注 write follow.txt keeping its comments, a double click fills the user-id
// entry, 同步全部 runs every creator one after another, and 停止 ends the whole run. The rows
// are read off the window's thread: an archive held locked by a crawl does not stop the window.

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/follow_panel.h"
#include "gui/log_view_widget.h"
#include "gui/main_window.h"
#include "runlog/runlog.h"
#include "system/program_dir.h"
#include "tests/support/fake_service_process.h"
#include "tests/support/temp_dir.h"

namespace {
// The limit for waits on a crawl or on rows held back by locks, which may outlast the five seconds
// that the QTRY_ macros allow by default.
constexpr int CRAWL_WAIT_MS = 60000;
}  // namespace

class FollowPanelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void follow_and_unfollow_keep_the_files_comments();
    void double_click_fills_the_user_id_entry();
    void sync_all_runs_every_creator_in_sync_mode();
    void stop_ends_the_whole_run();
    void an_archive_held_locked_does_not_stop_the_window();

private:
    void open_window();
    bool view_has(const QString& text) const { return root_->log_text()->toPlainText().contains(text); }
    std::filesystem::path follow_file() const { return dir_.path() / "follow.txt"; }
    std::filesystem::path save_dir(const std::string& user_id) const { return dir_.path() / "videos" / user_id; }
    // The texts of one column from top to bottom, as the list shows them at this moment. Rows
    // arrive later than the press that asked for them, so a check after a reload has to poll this.
    QStringList column(int c) const {
        QStringList out;
        for (int k = 0; k < root_->follow_panel()->list()->topLevelItemCount(); ++k)
            out << root_->follow_panel()->list()->topLevelItem(k)->text(c);
        return out;
    }
    // Counts the recorded POST requests whose JSON body names this user. A body that is not JSON
    // parses to an empty object and so matches no real id. The record is not emptied between
    // cases: compare with a count taken earlier in the same case.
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

    // Declared before service_, so it is destroyed after it: the service's scenario and request
    // files outlive the service object.
    TempDir dir_;
    FakeServiceProcess service_;
    // Owned here: open_window() and cleanup() delete it.
    MainWindow* root_ = nullptr;
};

// The sizes of videos a and b, 3000 and 4000, are the file sizes the sync case expects. The video
// of "slow" is far larger, so that the stop case can press 停止 while it is still being fetched.
void FollowPanelTest::initTestCase() {
    dir_.write("scenario.json", R"({
      "pages_by_user": {
        "fa": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "甲", "id": "7001", "photoUrls": [{"url": "{base}/v/a"}]}}]}},
        "fb": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "乙", "id": "7002", "photoUrls": [{"url": "{base}/v/b"}]}}]}},
        "slow": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "慢", "id": "7003", "photoUrls": [{"url": "{base}/v/slow"}]}}]}}
      },
      "videos": {
        "a": {"size": 3000},
        "b": {"size": 4000},
        "slow": {"size": 6291456, "trickle_seconds": 0.04}
      }
    })");
    const std::string base = service_.start(dir_.path() / "scenario.json", dir_.path() / "requests.jsonl");
    QVERIFY2(!base.empty(), "the fake service does not start");
    // Written only now because api_url needs the address that start() returned. An interval of 0
    // keeps the cases short.
    dir_.write("config.yaml", "api_url: '" + base + "/feed'\n"
                              "timeout: 5\n"
                              "interval: 0\n"
                              "save_dir_prefix: '" + (dir_.path() / "videos").string() + "/{user_id}'\n"
                              "headers:\n"
                              "  User-Agent: 'TestAgent/1.0'\n"
                              "  Referer: 'https://www.kuaishou.com/profile/{user_id}'\n"
                              "  profile_referer: 'https://www.kuaishou.com/profile/{user_id}'\n");
    // The windows are built with no path, so this has to come before the first one: it leads them
    // to the config.yaml and follow.txt written here.
    set_program_dir(dir_.path());
    init_log_file(dir_.path());
    start_log_file();
}

void FollowPanelTest::init() {}

// Deleting the old window first lets a case open a second one on the same files, as a restart of
// the program would. On the first call root_ is null and the delete does nothing.
void FollowPanelTest::open_window() {
    delete root_;
    root_ = new MainWindow;
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_));
}

// The window goes first: its destruction waits for a read under way and for its crawls, so nothing
// is still using the folders when they are removed. The error_code overloads keep a missing file
// or folder, as in a case that downloads nothing, from throwing.
void FollowPanelTest::cleanup() {
    delete root_;
    root_ = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir_.path() / "videos", ec);
    std::filesystem::remove(follow_file(), ec);
}

void FollowPanelTest::follow_and_unfollow_keep_the_files_comments() {
    // The CRLF endings and the comment after the name are there to be kept: the line added below
    // must end in CRLF too, and this one must stay as it is.
    dir_.write("follow.txt", "# 我的关注\r\nfa 甲 # 美食\r\n");
    open_window();
    FollowPanel& panel = *root_->follow_panel();
    // Only the first check has to poll. show_rows() fills the whole list in one call on this
    // thread, so once the name is there the other columns are too.
    QTRY_COMPARE(column(0), QStringList({QStringLiteral("甲")}));
    QCOMPARE(column(1), QStringList({QStringLiteral("fa")}));
    // The dash stands for a creator never synced cleanly; fa has no archive yet.
    QCOMPARE(column(2), QStringList({QStringLiteral("—")}));
    QVERIFY(!panel.unfollow_btn()->isEnabled());

    // The spaces are part of the test: "  fb " must reach the file as "fb".
    root_->user_id_entry()->setText(QStringLiteral("  fb "));
    panel.name_entry()->setText(QStringLiteral("乙"));
    QTest::mouseClick(panel.follow_btn(), Qt::LeftButton);
    // Compared at once, without polling, because the click itself edits the file. Only the list
    // has to wait for the reader thread.
    QCOMPARE(dir_.read(follow_file()), std::string("# 我的关注\r\nfa 甲 # 美食\r\nfb 乙\r\n"));
    QTRY_COMPARE(column(1), QStringList({QStringLiteral("fa"), QStringLiteral("fb")}));
    QTRY_VERIFY(view_has(QStringLiteral("[OK] 已关注：乙（fb）")));
    QVERIFY(panel.name_entry()->text().isEmpty());

    // The same id again changes nothing.
    QTest::mouseClick(panel.follow_btn(), Qt::LeftButton);
    // The user-id entry still holds fb after the first press, so the second press tries the same
    // creator, now with an empty name.
    QTRY_VERIFY(view_has(QStringLiteral("[INFO] 已在关注列表中：fb")));

    // Row 0 is fa. Unfollowing takes away its whole line with the comment on it, while the comment
    // line above stays.
    panel.list()->topLevelItem(0)->setSelected(true);
    QVERIFY(panel.unfollow_btn()->isEnabled());
    QTest::mouseClick(panel.unfollow_btn(), Qt::LeftButton);
    QCOMPARE(dir_.read(follow_file()), std::string("# 我的关注\r\nfb 乙\r\n"));
    QTRY_COMPARE(column(1), QStringList({QStringLiteral("fb")}));

    // An edit of the file shows the next time the window opens.
    dir_.write("follow.txt", "# 我的关注\nfb 乙\nfa\n");
    // The file was changed behind the first window's back. The new one must show its order, fb
    // before fa, which also shows that the rows are not sorted.
    open_window();
    QTRY_COMPARE(column(1), QStringList({QStringLiteral("fb"), QStringLiteral("fa")}));
}

void FollowPanelTest::double_click_fills_the_user_id_entry() {
    dir_.write("follow.txt", "fa\nfb 乙\n");
    open_window();
    QTreeWidget& list = *root_->follow_panel()->list();
    // The rows must be in before topLevelItem(1) is asked for, as it returns null for a row that
    // does not exist.
    QTRY_COMPARE(list.topLevelItemCount(), 2);
    QTreeWidgetItem* second = list.topLevelItem(1);
    // The rectangle is in the viewport's coordinates, so the mouse events below go to the viewport
    // and not to the list itself.
    const QPoint where = list.visualItemRect(second).center();
    // A double click as the mouse makes it: press and release, then the second press.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, where);
    QCOMPARE(root_->user_id_entry()->text(), QStringLiteral("fb"));
}

void FollowPanelTest::sync_all_runs_every_creator_in_sync_mode() {
    dir_.write("follow.txt", "fa 甲\nfb\n");
    open_window();
    // Sync mode makes the run keep an archive in each folder, from which the last column gets its
    // dates.
    root_->sync_check()->setChecked(true);
    QTest::mouseClick(root_->follow_panel()->sync_all_btn(), Qt::LeftButton);
    // Checked without polling: 停止 must be usable as soon as the click returns, before the crawl
    // has got anywhere.
    QVERIFY(root_->stop_btn()->isEnabled());
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[DONE] 全部用户处理完毕")); }, CRAWL_WAIT_MS),
             qPrintable(root_->log_text()->toPlainText()));
    // A creator with a name shows as name and id, 甲（fa）; one without shows the bare id, as fb does
    // in the next check.
    QVERIFY(view_has(QStringLiteral("[INFO] ===== 用户 1/2：甲（fa）=====")));
    QVERIFY(view_has(QStringLiteral("[INFO] ===== 用户 2/2：fb =====")));
    QVERIFY(view_has(QStringLiteral("[INFO] 用户 2/2 fb：新下载 1 个，失败或未完成 0 个，已无更多视频")));
    QCOMPARE(dir_.read(save_dir("fa") / "甲_7001.mp4").size(), std::size_t{3000});
    QCOMPARE(dir_.read(save_dir("fb") / "乙_7002.mp4").size(), std::size_t{4000});
    // Both folders were synced cleanly, and the list says when.
    QTRY_VERIFY(!root_->stop_btn()->isEnabled());
    // The dates need one more reload after the run, so the column is polled until no dash is left.
    QTRY_VERIFY(!column(2).contains(QStringLiteral("—")));
    QCOMPARE(column(2).size(), 2);
    // A time such as "2026-01-02 03:04:05" has 19 characters: 10 for the date, a space and 8 for
    // the time.
    for (const QString& when : column(2)) QVERIFY2(when.size() == 19 && when.startsWith(QStringLiteral("20")), qPrintable(when));
}

void FollowPanelTest::stop_ends_the_whole_run() {
    // The slow creator comes first, so fa is still waiting its turn when the run is stopped.
    dir_.write("follow.txt", "slow\nfa\n");
    open_window();
    // Earlier cases have already asked for fa's feed, so only a rise above this count would show
    // that the stopped run went on to fa.
    const int before = feed_requests_of(QStringLiteral("fa"));
    QTest::mouseClick(root_->follow_panel()->sync_all_btn(), Qt::LeftButton);
    const auto video = save_dir("slow") / "慢_7003.mp4";
    // Waits until part of the video is on disk, so that the stop falls in the middle of a
    // download. While the file is missing, file_size() returns the largest value of its type,
    // which is above 0; the test of ec is what keeps the wait going.
    QVERIFY2(wait_until([&] { std::error_code ec; return std::filesystem::file_size(video, ec) > 0 && !ec; }, CRAWL_WAIT_MS),
             qPrintable(root_->log_text()->toPlainText()));
    QTest::mouseClick(root_->stop_btn(), Qt::LeftButton);
    QVERIFY2(wait_until([&] { return view_has(QStringLiteral("[DONE] 全部用户处理完毕")); }, CRAWL_WAIT_MS),
             "the run does not end");
    // The video cut short by the stop counts neither as downloaded nor as failed, and the creator
    // never reached gets a line of its own saying so.
    QVERIFY(view_has(QStringLiteral("[INFO] 用户 1/2 slow：新下载 0 个，失败或未完成 0 个，已停止")));
    QVERIFY(view_has(QStringLiteral("[INFO] 用户 2/2 fa：未运行")));
    QCOMPARE(feed_requests_of(QStringLiteral("fa")), before);
    QTRY_VERIFY(!root_->stop_btn()->isEnabled());
}

namespace {

// An archive with one clean run, in the old journal mode, so that a connection writing it
// keeps every reader out until it ends.
void write_archive(const std::filesystem::path& save_dir, const char* ended_at) {
    // The folder must exist first: sqlite3_open() creates a missing database file but no
    // directories.
    std::filesystem::create_directories(save_dir);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open((save_dir / ".kuaishou-dl.sqlite3").string().c_str(), &db), SQLITE_OK);
    // ended_at is the text the list is expected to show for a run marked clean. It is pasted
    // between quotes as it stands, so it must not contain a quote itself.
    const std::string sql = std::string("CREATE TABLE runs (id INTEGER PRIMARY KEY, started_at TEXT, ended_at TEXT, "
                                        "clean INTEGER NOT NULL DEFAULT 0);"
                                        "INSERT INTO runs (started_at, ended_at, clean) VALUES ('', '") +
                            ended_at + "', 1);";
    // The result is kept and compared after the close, because a failing QCOMPARE returns at once
    // and would leave the database open.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

// Another connection in the middle of writing the archive: readers find it locked until it
// goes.
struct ArchiveLock {
    explicit ArchiveLock(const std::filesystem::path& save_dir) {
        sqlite3_open((save_dir / ".kuaishou-dl.sqlite3").string().c_str(), &db);
        // sqlite3_exec() stops at the first statement that fails, so locked is true only if the
        // exclusive transaction began and the update went through. The transaction is left open on
        // purpose: it is the lock. Callers must check locked, or a reader that was never held up
        // would go unnoticed.
        locked = sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE runs SET clean = 1;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ArchiveLock() {
        // Undoes the update and lets waiting readers in, so the archive is left as write_archive()
        // made it.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // A copy would roll back and close the same connection a second time.
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;
    sqlite3* db = nullptr;
    bool locked = false;
};

}  // namespace

// Follows a new creator while each listed archive is locked, and checks by the order of two events
// that the window's thread does not wait for the reader.
void FollowPanelTest::an_archive_held_locked_does_not_stop_the_window() {
    const QStringList ids = {QStringLiteral("fa"), QStringLiteral("fb"), QStringLiteral("fc")};
    const QString when = QStringLiteral("2026-01-02 03:04:05");
    for (const QString& id : ids) write_archive(save_dir(id.toStdString()), "2026-01-02 03:04:05");
    dir_.write("follow.txt", "fa 甲\nfb\nfc\n");
    open_window();
    FollowPanel& panel = *root_->follow_panel();
    // The first read has to be finished before the locks are taken, or it would run into them
    // itself. It also proves that the archives can be read when free.
    QTRY_COMPARE(column(2), QStringList({when, when, when}));
    // Selects fb, the middle row, to see whether the selection outlives two rebuilds of the list.
    panel.list()->topLevelItem(1)->setSelected(true);

    // Each archive keeps its reader waiting a while; the window goes on meanwhile.
    std::vector<std::unique_ptr<ArchiveLock>> locks;
    for (const QString& id : ids) {
        locks.push_back(std::make_unique<ArchiveLock>(save_dir(id.toStdString())));
        QVERIFY(locks.back()->locked);
    }
    // Records in order what the window's thread got to: "rows" when the list is filled again,
    // "event" when an ordinary queued event ran.
    QStringList happened;
    // show_rows() adds its items one by one and each sends rowsInserted, so the word is noted only
    // the first time.
    const QMetaObject::Connection watch = connect(panel.list()->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        if (!happened.contains(QStringLiteral("rows"))) happened << QStringLiteral("rows");
    });
    // The lambda above refers to the local happened. Disconnecting on every way out, a failed
    // check's early return included, keeps later rows from calling it once that list is gone.
    // Being declared after happened, this guard is destroyed before it.
    const std::unique_ptr<const QMetaObject::Connection, void (*)(const QMetaObject::Connection*)> unwatch(
        &watch, [](const QMetaObject::Connection* c) { QObject::disconnect(*c); });
    root_->user_id_entry()->setText(QStringLiteral("fd"));
    // The press writes fd to the file and asks for a reload, whose reader now meets the locked
    // archives.
    QTest::mouseClick(panel.follow_btn(), Qt::LeftButton);
    // Runs when control is back in the event loop. Had the press read the archives on this thread,
    // the rows would have been noted first.
    QTimer::singleShot(0, this, [&] { happened << QStringLiteral("event"); });
    QTRY_VERIFY(happened.contains(QStringLiteral("event")));
    // The rows cannot have been read yet: the archives are still locked.
    QCOMPARE(happened, QStringList({QStringLiteral("event")}));
    // Destroys the locks, which rolls each transaction back and lets the reader go on.
    locks.clear();

    // The rows arrive, the file's new line with them, and the selected creator stays selected.
    QTRY_COMPARE_WITH_TIMEOUT(column(1), QStringList({QStringLiteral("fa"), QStringLiteral("fb"), QStringLiteral("fc"),
                                                      QStringLiteral("fd")}),
                              CRAWL_WAIT_MS);
    QVERIFY(panel.selected_id() == std::optional<std::string>("fb"));
    // Read again with the archives free, every date is back.
    panel.reload();
    // fd has no archive, so its dash is the right answer and not a date that went missing.
    QTRY_COMPARE(column(2), QStringList({when, when, when, QStringLiteral("—")}));
    QVERIFY(panel.selected_id() == std::optional<std::string>("fb"));
}

QTEST_MAIN(FollowPanelTest)
#include "follow_panel_test.moc"
