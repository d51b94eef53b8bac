// 设置 as the user meets it, against the local fake of the service: the first press without
// config.yaml, what the dialog shows and saves, a pasted export reaching the next crawl,
// 检查登录 and closing during one, the values it refuses, and a profile link in 用户ID.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/follow_panel.h"
#include "gui/log_view_widget.h"
#include "gui/main_window.h"
#include "gui/settings_dialog.h"
#include "runlog/runlog.h"
#include "system/program_dir.h"
#include "tests/support/fake_service_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int CRAWL_WAIT_MS = 60000;
// A check stops within about a second of being asked; the machine may be busy.
constexpr int STOP_WAIT_MS = 5000;

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// A browser extension's export: one cookie for the fake (127.0.0.1), one for another site.
// The values are made up.
const QString JSON_EXPORT = QStringLiteral(R"([
  {
    "domain": "127.0.0.1", "expirationDate": 2000030400.5, "hostOnly": true, "httpOnly": true,
    "name": "sid", "path": "/", "sameSite": "lax", "secure": false, "session": false,
    "storeId": "0", "value": "fake-session-0000", "id": 1
  },
  {
    "domain": ".example.com", "expirationDate": 1990000000.25, "hostOnly": false, "httpOnly": false,
    "name": "other", "path": "/", "sameSite": "no_restriction", "secure": true, "session": false,
    "storeId": "0", "value": "fake-other-1111", "id": 2
  }
])");

// Typing `text` into `widget`, one key event a character; a character beyond ASCII comes as
// the text of a key the keyboard has no code for, as an input method delivers it.
void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The value of a header of a recorded request; empty when it was not sent.
QString header_of(const QJsonObject& request, const QString& name) {
    for (const QJsonValue& header : request.value(QStringLiteral("headers")).toArray())
        if (header.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0) return header.toArray().at(1).toString();
    return {};
}

}  // namespace

class SettingsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void a_press_without_config_logs_and_opens_the_dialog_data();
    void a_press_without_config_logs_and_opens_the_dialog();
    void first_save_writes_the_file_from_the_example();
    void the_dialog_shows_the_file_and_saves_the_choices();
    void a_pasted_export_is_recognised_saved_and_sent_by_the_next_crawl();
    void unusable_values_keep_the_dialog_open();
    void escape_and_cancel_write_nothing();
    void check_login_saves_then_shows_the_outcome();
    void closing_during_a_check_stops_it();
    void a_profile_link_in_user_id_crawls_that_creator();
    void keyboard_goes_top_to_bottom_and_enter_saves();

private:
    void open_window();
    SettingsDialog* open_dialog();
    void write_config(const std::string& extra = {});
    void paste_into(QWidget* widget, const QString& text);
    bool view_has(const QString& text) const { return root_->log_text()->toPlainText().contains(text); }
    std::string config_text() const { return dir_.read(config_path()); }
    std::filesystem::path config_path() const { return dir_.path() / "config.yaml"; }
    std::filesystem::path videos() const { return dir_.path() / "videos"; }
    QString missing_line() const {
        return QStringLiteral("配置加载失败：找不到配置文件 %1（请确保config.yaml在程序目录）").arg(q(config_path().string()));
    }
    std::vector<QJsonObject> feed_requests_of(const QString& user_id) const;

    TempDir dir_;
    FakeServiceProcess service_;
    std::string base_;
    std::optional<ScopedEnv> home_;
    std::optional<ScopedEnv> xdg_;
    MainWindow* root_ = nullptr;
};

void SettingsDialogTest::initTestCase() {
    dir_.write("scenario.json", R"({
      "pages_by_user": {
        "checker": {"": {"result": 1, "pcursor": "", "feeds": [
          {"photo": {"caption": "一", "id": "8001", "photoUrls": [{"url": "{base}/v/small"}]}},
          {"photo": {"caption": "二", "id": "8002", "photoUrls": [{"url": "{base}/v/small"}]}}]}},
        "staller": {"": {"stall_seconds": 30, "result": 1, "pcursor": "", "feeds": []}}
      },
      "pages_by_cursor": {"": {"result": 1, "pcursor": "", "feeds": [
        {"photo": {"caption": "视频", "id": "9001", "photoUrls": [{"url": "{base}/v/small"}]}}]}},
      "videos": {"small": {"size": 2000}}
    })");
    base_ = service_.start(dir_.path() / "scenario.json", dir_.path() / "requests.jsonl");
    QVERIFY2(!base_.empty(), "the fake service does not start");
    // Firefox's profiles as this computer has them: two, in a home of the test's own.
    std::filesystem::create_directories(dir_.path() / "home" / ".mozilla" / "firefox");
    dir_.write("home/.mozilla/firefox/profiles.ini",
               "[Profile0]\nName=default-release\nIsRelative=1\nPath=abc.default-release\n\n"
               "[Profile1]\nName=work\nIsRelative=1\nPath=def.work\n");
    home_.emplace("HOME", (dir_.path() / "home").string());
    xdg_.emplace("XDG_CONFIG_HOME", std::nullopt);
    set_program_dir(dir_.path());
    init_log_file(dir_.path());
    start_log_file();
}

void SettingsDialogTest::init() {
    std::error_code ec;
    for (const char* name : {"config.yaml", "cookies.txt", "follow.txt"}) std::filesystem::remove(dir_.path() / name, ec);
    std::filesystem::remove_all(videos(), ec);
    open_window();
}

void SettingsDialogTest::cleanup() {
    // The window takes its dialog, and a check that runs, with it.
    delete root_;
    root_ = nullptr;
}

void SettingsDialogTest::open_window() {
    delete root_;
    root_ = new MainWindow;
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_));
}

SettingsDialog* SettingsDialogTest::open_dialog() {
    QTest::mouseClick(root_->settings_btn(), Qt::LeftButton);
    SettingsDialog* dialog = root_->settings_dialog();
    if (dialog && !QTest::qWaitForWindowExposed(dialog)) return nullptr;
    return dialog;
}

void SettingsDialogTest::write_config(const std::string& extra) {
    dir_.write("config.yaml", "api_url: '" + base_ + "/feed'\n"
                              "timeout: 5\n"
                              "interval: 0\n"
                              "save_dir_prefix: '" + videos().string() + "/{user_id}'\n"
                              "headers:\n"
                              "  User-Agent: 'TestAgent/1.0'\n"
                              "  Referer: 'https://www.kuaishou.com/profile/{user_id}'\n"
                              "  profile_referer: 'https://www.kuaishou.com/profile/{user_id}'\n" + extra);
}

// What a user does: the text on the clipboard, Ctrl+V in the widget.
void SettingsDialogTest::paste_into(QWidget* widget, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

std::vector<QJsonObject> SettingsDialogTest::feed_requests_of(const QString& user_id) const {
    std::vector<QJsonObject> out;
    for (const QJsonObject& request : recorded_requests(dir_.path() / "requests.jsonl")) {
        const auto body = QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
        if (request.value(QStringLiteral("method")).toString() == QStringLiteral("POST") &&
            body.value(QStringLiteral("user_id")).toString() == user_id)
            out.push_back(request);
    }
    return out;
}

void SettingsDialogTest::a_press_without_config_logs_and_opens_the_dialog_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("开始下载") << QStringLiteral("start");
    QTest::newRow("同步全部") << QStringLiteral("sync all");
    QTest::newRow("设置") << QStringLiteral("settings");
}

// The press logs the line a crawl would give, starts nothing and opens 设置 instead; Esc
// closes it without writing a file.
void SettingsDialogTest::a_press_without_config_logs_and_opens_the_dialog() {
    QFETCH(QString, button);
    dir_.write("follow.txt", "nobody\n");
    type(root_->user_id_entry(), QStringLiteral("nobody"));
    QPushButton* pressed = button == QStringLiteral("start")      ? root_->start_btn()
                           : button == QStringLiteral("sync all") ? root_->follow_panel()->sync_all_btn()
                                                                  : root_->settings_btn();
    QTest::mouseClick(pressed, Qt::LeftButton);
    SettingsDialog* dialog = root_->settings_dialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("设置"));
    QTRY_VERIFY(view_has(missing_line()));
    QCOMPARE(root_->log_text()->toPlainText().count(QStringLiteral("配置加载失败")), 1);
    QVERIFY(!root_->stop_btn()->isEnabled());
    QVERIFY(!view_has(QStringLiteral("配置加载成功")));

    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!root_->settings_dialog());
    QVERIFY(!std::filesystem::exists(config_path()));
    QVERIFY(feed_requests_of(QStringLiteral("nobody")).empty());
}

// With no file the dialog shows the example's values; 保存, even unchanged, writes the file
// from the example, and the next 设置 has nothing to say about a missing file.
void SettingsDialogTest::first_save_writes_the_file_from_the_example() {
    SettingsDialog* dialog = open_dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->folder_entry()->text(), QStringLiteral("kuaishou_videos"));
    QCOMPARE(dialog->preview_label()->text(),
             QStringLiteral("保存到：") + q((std::filesystem::current_path() / "kuaishou_videos" / "{user_id}").string()));
    QVERIFY(dialog->paste_radio()->isChecked());
    QCOMPARE(dialog->paste_status_label()->text(), QStringLiteral("未设置"));
    QCOMPARE(dialog->paste_box()->placeholderText(),
             QStringLiteral("在此粘贴 Cookie 请求头、cookies.txt 文件内容，或浏览器 Cookie 扩展导出的 JSON"));

    QTest::mouseClick(dialog->save_btn(), Qt::LeftButton);
    QTRY_VERIFY(!root_->settings_dialog());
    QVERIFY(config_text().find("# Copy this file to config.yaml") != std::string::npos);
    QTRY_VERIFY(view_has(QStringLiteral("[INFO] 已保存配置：") + q(config_path().string())));

    dialog = open_dialog();
    QVERIFY(dialog);
    QCOMPARE(root_->log_text()->toPlainText().count(QStringLiteral("配置加载失败")), 1);
    QTest::mouseClick(dialog->cancel_btn(), Qt::LeftButton);
    QTRY_VERIFY(!root_->settings_dialog());
}

// The dialog shows config.yaml's values; only the chosen source's controls take input; the
// values chosen are saved, and the window's 同时下载 takes the saved one.
void SettingsDialogTest::the_dialog_shows_the_file_and_saves_the_choices() {
    write_config("cookies_from_browser: 'firefox:work'\nconcurrent_downloads: 3\nretries: 2\nmetadata: [cover]\n");
    open_window();
    SettingsDialog* dialog = open_dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->folder_entry()->text(), q(videos().string()));
    QCOMPARE(dialog->preview_label()->text(), QStringLiteral("保存到：") + q((videos() / "{user_id}").string()));
    QCOMPARE(dialog->paste_status_label()->text(), QStringLiteral("已设置：Firefox 配置文件（firefox:work）"));
    QVERIFY(dialog->firefox_radio()->isChecked());
    QComboBox* list = dialog->firefox_list();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(0), QStringLiteral("（默认配置文件）"));
    QCOMPARE(list->itemText(1), QStringLiteral("default-release"));
    QCOMPARE(list->currentText(), QStringLiteral("work"));
    QCOMPARE(dialog->interval_box()->value(), 0.0);
    QCOMPARE(dialog->jobs_box()->value(), 3);
    QCOMPARE(dialog->retries_box()->value(), 2);
    QVERIFY(!dialog->info_json_check()->isChecked());
    QVERIFY(dialog->cover_check()->isChecked());
    QVERIFY(!dialog->nfo_check()->isChecked());

    // Only the chosen source's controls are enabled.
    const auto enabled = [&] {
        return QList<bool>{dialog->paste_box()->isEnabled(), dialog->file_entry()->isEnabled(),
                           dialog->file_browse_btn()->isEnabled(), list->isEnabled()};
    };
    QCOMPARE(enabled(), QList<bool>({false, false, false, true}));
    QTest::mouseClick(dialog->paste_radio(), Qt::LeftButton);
    QCOMPARE(enabled(), QList<bool>({true, false, false, false}));
    QTest::mouseClick(dialog->file_radio(), Qt::LeftButton);
    QCOMPARE(enabled(), QList<bool>({false, true, true, false}));
    QTest::mouseClick(dialog->firefox_radio(), Qt::LeftButton);
    QCOMPARE(enabled(), QList<bool>({false, false, false, true}));

    // The preview follows the entry as it is typed.
    dialog->folder_entry()->selectAll();
    type(dialog->folder_entry(), q((dir_.path() / "新的").string()));
    QCOMPARE(dialog->preview_label()->text(), QStringLiteral("保存到：") + q((dir_.path() / "新的" / "{user_id}").string()));

    // The default profile, by keyboard; one more at once; a pause of 1.5 s; info.json too.
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex(), 0);
    dialog->jobs_box()->selectAll();
    type(dialog->jobs_box(), QStringLiteral("4"));
    dialog->interval_box()->selectAll();
    type(dialog->interval_box(), QStringLiteral("1.5"));
    QTest::mouseClick(dialog->info_json_check(), Qt::LeftButton);
    QTest::mouseClick(dialog->save_btn(), Qt::LeftButton);
    QTRY_VERIFY(!root_->settings_dialog());
    const std::string text = config_text();
    QVERIFY2(text.find("cookies_from_browser: \"firefox\"\n") != std::string::npos, text.c_str());
    QVERIFY2(text.find("concurrent_downloads: 4\n") != std::string::npos, text.c_str());
    QVERIFY2(text.find("interval: 1.5\n") != std::string::npos, text.c_str());
    QVERIFY2(text.find("metadata: [\"info_json\", \"cover\"]\n") != std::string::npos, text.c_str());
    QVERIFY2(text.find("retries: 2\n") != std::string::npos, text.c_str());
    QVERIFY2(text.find((dir_.path() / "新的").string() + "/{user_id}") != std::string::npos, text.c_str());
    QCOMPARE(root_->jobs_box()->value(), 4);
}

// Ctrl+V of an export: the line under the box says what it holds (never a value); 保存 writes
// cookies.txt and names it; the next crawl sends the fake's cookie and only that one; opened
// again, the box is empty and the line says what is set.
void SettingsDialogTest::a_pasted_export_is_recognised_saved_and_sent_by_the_next_crawl() {
    write_config();
    SettingsDialog* dialog = open_dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->paste_status_label()->text(), QStringLiteral("未设置"));
    paste_into(dialog->paste_box(), JSON_EXPORT);
    QCOMPARE(dialog->paste_box()->toPlainText(), JSON_EXPORT);
    QCOMPARE(dialog->paste_status_label()->text(),
             QStringLiteral("识别为 浏览器扩展导出的 JSON：2 个 Cookie，其中 1 个适用于 127.0.0.1，最早 2033 年 5 月 18 日过期"));

    QTest::mouseClick(dialog->save_btn(), Qt::LeftButton);
    QTRY_VERIFY(!root_->settings_dialog());
    const std::string cookies = dir_.read(dir_.path() / "cookies.txt");
    QVERIFY2(cookies.find("\tsid\tfake-session-0000\n") != std::string::npos, cookies.c_str());
    QVERIFY2(config_text().find("cookies_file: \"cookies.txt\"") != std::string::npos, config_text().c_str());
    QVERIFY(config_text().find("fake-session") == std::string::npos);
    QTRY_VERIFY(view_has(QStringLiteral("[INFO] 已保存配置：") + q(config_path().string())));

    type(root_->user_id_entry(), QStringLiteral("cookie-user"));
    QTest::mouseClick(root_->start_btn(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(view_has(QStringLiteral("[DONE] 爬取完成！累计完整下载视频 1 个")), CRAWL_WAIT_MS);
    const auto requests = feed_requests_of(QStringLiteral("cookie-user"));
    QCOMPARE(requests.size(), std::size_t{1});
    QCOMPARE(header_of(requests.front(), QStringLiteral("Cookie")), QStringLiteral("sid=fake-session-0000"));

    dialog = open_dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->paste_box()->toPlainText().isEmpty());
    QVERIFY(dialog->file_radio()->isChecked());
    QCOMPARE(dialog->file_entry()->text(), QStringLiteral("cookies.txt"));
    const QString status = dialog->paste_status_label()->text();
    QVERIFY2(status.startsWith(QStringLiteral("已设置：2 个 Cookie，来自 cookies.txt")), qPrintable(status));
    QVERIFY(!status.contains(QStringLiteral("fake-")));
}

// 保存 and 检查登录 with a value that cannot be used: nothing written, nothing checked, the
// dialog open with the reason beside the buttons.
void SettingsDialogTest::unusable_values_keep_the_dialog_open() {
    write_config();
    const std::string before = config_text();
    root_->user_id_entry()->setText(QStringLiteral("checker"));
    const struct {
        const char* what;
        std::function<void(SettingsDialog&)> edit;
        QString reason;
    } cases[] = {
        {"an unrecognised paste",
         [](SettingsDialog& d) { type(d.paste_box(), QStringLiteral("this is no cookie at all")); },
         QStringLiteral("无法识别粘贴的 Cookie，未保存")},
        {"cookies.txt without a path", [](SettingsDialog& d) { QTest::mouseClick(d.file_radio(), Qt::LeftButton); },
         QStringLiteral("请选择 cookies.txt 文件")},
        {"a cookies.txt that is not there",
         [](SettingsDialog& d) {
             QTest::mouseClick(d.file_radio(), Qt::LeftButton);
             type(d.file_entry(), QStringLiteral("gone.txt"));
         },
         QStringLiteral("找不到 Cookie 文件：gone.txt")},
    };
    for (const auto& c : cases) {
        SettingsDialog* dialog = open_dialog();
        QVERIFY2(dialog, c.what);
        dialog->retries_box()->selectAll();
        type(dialog->retries_box(), QStringLiteral("9"));  // good, but not written either
        c.edit(*dialog);
        for (QPushButton* press : {dialog->save_btn(), dialog->check_login_btn()}) {
            QTest::mouseClick(press, Qt::LeftButton);
            QApplication::processEvents();
            QCOMPARE(root_->settings_dialog(), dialog);
            QVERIFY2(dialog->isVisible(), c.what);
            QCOMPARE(dialog->outcome_label()->text(), c.reason);
            QVERIFY2(dialog->check_login_btn()->isEnabled(), c.what);
            QCOMPARE(config_text(), before);
        }
        QTRY_COMPARE(root_->log_text()->toPlainText().count(QStringLiteral("[ERR] ") + c.reason), 2);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!root_->settings_dialog());
    }
    QVERIFY(!std::filesystem::exists(dir_.path() / "cookies.txt"));
    QVERIFY(feed_requests_of(QStringLiteral("checker")).empty());
}

// Edits closed with Esc or 取消 are gone: the file, the folder and the window stay as they were.
void SettingsDialogTest::escape_and_cancel_write_nothing() {
    write_config("concurrent_downloads: 2\n");
    open_window();
    const std::string before = config_text();
    for (const bool escape : {true, false}) {
        SettingsDialog* dialog = open_dialog();
        QVERIFY(dialog);
        dialog->jobs_box()->selectAll();
        type(dialog->jobs_box(), QStringLiteral("6"));
        paste_into(dialog->paste_box(), QStringLiteral("Cookie: sid=fake-never-saved"));
        QVERIFY(dialog->paste_status_label()->text().startsWith(QStringLiteral("识别为 Cookie 请求头：1 个 Cookie")));
        if (escape)
            QTest::keyClick(dialog->paste_box(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->cancel_btn(), Qt::LeftButton);
        QTRY_VERIFY(!root_->settings_dialog());
        QCOMPARE(config_text(), before);
        QVERIFY(!std::filesystem::exists(dir_.path() / "cookies.txt"));
        QCOMPARE(root_->jobs_box()->value(), 2);
    }
    QVERIFY(!view_has(QStringLiteral("已保存配置")));
}

// 检查登录 saves first (here a pasted header and a retry count), then checks on a worker: the
// button waits, the outcome comes beside it and into the log, and the dialog stays open
// showing what was saved, the pasted value no more.
void SettingsDialogTest::check_login_saves_then_shows_the_outcome() {
    write_config();
    type(root_->user_id_entry(), QStringLiteral("checker"));
    SettingsDialog* dialog = open_dialog();
    QVERIFY(dialog);
    paste_into(dialog->paste_box(), QStringLiteral("Cookie: sid=fake-check-2222"));
    dialog->retries_box()->selectAll();
    type(dialog->retries_box(), QStringLiteral("4"));
    QTest::mouseClick(dialog->check_login_btn(), Qt::LeftButton);
    QVERIFY(!dialog->check_login_btn()->isEnabled());
    QCOMPARE(dialog->outcome_label()->text(), QStringLiteral("正在检查登录…"));
    QVERIFY2(config_text().find("retries: 4\n") != std::string::npos, config_text().c_str());
    QVERIFY(dialog->paste_box()->toPlainText().isEmpty());
    QCOMPARE(dialog->paste_status_label()->text(), QStringLiteral("已设置：1 个 Cookie，来自 headers.Cookie"));

    const QString ok = QStringLiteral("[OK] 登录有效：checker 第 1 页有 2 个视频");
    QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome_label()->text(), ok, CRAWL_WAIT_MS);
    QVERIFY(dialog->check_login_btn()->isEnabled());
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(view_has(ok));
    const auto requests = feed_requests_of(QStringLiteral("checker"));
    QCOMPARE(requests.size(), std::size_t{1});
    QCOMPARE(header_of(requests.front(), QStringLiteral("Cookie")), QStringLiteral("sid=fake-check-2222"));
    // A check downloads nothing and makes no folder.
    QVERIFY(!std::filesystem::exists(videos() / "checker"));
}

// The dialog closed during a check, and the window closed during one: the check stops at once
// (its page would take half a minute) and nothing is left to crash.
void SettingsDialogTest::closing_during_a_check_stops_it() {
    write_config();
    type(root_->user_id_entry(), QStringLiteral("staller"));
    for (const bool whole_window : {false, true}) {
        const std::size_t asked = feed_requests_of(QStringLiteral("staller")).size();
        SettingsDialog* dialog = open_dialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->check_login_btn(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(feed_requests_of(QStringLiteral("staller")).size() == asked + 1, CRAWL_WAIT_MS);
        QElapsedTimer timer;
        timer.start();
        if (whole_window) {
            delete root_;
            root_ = nullptr;
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTRY_VERIFY(!root_->settings_dialog());
        }
        QVERIFY2(timer.elapsed() < STOP_WAIT_MS, qPrintable(QString::number(timer.elapsed())));
    }
}

// A profile address in 用户ID: the preview shows that creator's folder, and 开始下载 crawls
// that creator from the fake without asking for the address itself.
void SettingsDialogTest::a_profile_link_in_user_id_crawls_that_creator() {
    write_config();
    type(root_->user_id_entry(), QStringLiteral("http://www.kuaishou.com/profile/linkuser"));
    SettingsDialog* dialog = open_dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->preview_label()->text(), QStringLiteral("保存到：") + q((videos() / "linkuser").string()));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!root_->settings_dialog());

    QTest::mouseClick(root_->start_btn(), Qt::LeftButton);
    const QString done = QStringLiteral("[DONE] 爬取完成！累计完整下载视频 1 个，保存路径：") + q((videos() / "linkuser").string());
    QTRY_VERIFY_WITH_TIMEOUT(view_has(done), CRAWL_WAIT_MS);
    QVERIFY(view_has(QStringLiteral("[INFO] 链接对应的用户ID：linkuser")));
    QCOMPARE(feed_requests_of(QStringLiteral("linkuser")).size(), std::size_t{1});
    for (const QJsonObject& request : recorded_requests(dir_.path() / "requests.jsonl"))
        QVERIFY(!request.value(QStringLiteral("path")).toString().contains(QStringLiteral("profile")));
    QVERIFY(std::filesystem::exists(videos() / "linkuser" / "视频_9001.mp4"));
}

// Tab walks the dialog from the top down and along the buttons; Enter in an entry is 保存.
void SettingsDialogTest::keyboard_goes_top_to_bottom_and_enter_saves() {
    write_config("cookies_file: cookies.txt\n");
    dir_.write("cookies.txt", "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\tfake-file-3333\n");
    SettingsDialog* dialog = open_dialog();
    QVERIFY(dialog);
    QVERIFY(dialog->save_btn()->isDefault());
    // The radio buttons are one stop, at the chosen source (the file); the other sources'
    // controls are disabled and not on the way.
    const QList<QWidget*> order{dialog->folder_entry(), dialog->folder_browse_btn(), dialog->file_radio(),
                                dialog->file_entry(),   dialog->file_browse_btn(),   dialog->interval_box(),
                                dialog->jobs_box(),     dialog->retries_box(),       dialog->info_json_check(),
                                dialog->cover_check(),  dialog->nfo_check(),         dialog->save_btn(),
                                dialog->check_login_btn(), dialog->cancel_btn()};
    QTRY_COMPARE(QApplication::focusWidget(), order[0]);
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    // The arrow keys choose another source, and Tab then stops there.
    dialog->file_radio()->setFocus();
    QTest::keyClick(dialog->file_radio(), Qt::Key_Down);
    QVERIFY(dialog->firefox_radio()->isChecked());
    QCOMPARE(QApplication::focusWidget(), dialog->firefox_radio());
    QVERIFY(dialog->firefox_list()->isEnabled());
    QTest::keyClick(dialog->firefox_radio(), Qt::Key_Up);
    QTest::keyClick(dialog->file_radio(), Qt::Key_Up);
    QVERIFY(dialog->paste_radio()->isChecked());
    dialog->folder_browse_btn()->setFocus();
    QTest::keyClick(dialog->folder_browse_btn(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog->paste_radio());
    QTest::keyClick(dialog->paste_radio(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog->paste_box());
    QTest::keyClick(dialog->paste_box(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog->interval_box());
    // Back to the file, which the saving below needs.
    QTest::keyClick(dialog->interval_box(), Qt::Key_Backtab);
    QTest::keyClick(dialog->paste_box(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), dialog->paste_radio());
    QTest::keyClick(dialog->paste_radio(), Qt::Key_Down);
    QVERIFY(dialog->file_radio()->isChecked());

    dialog->folder_entry()->setFocus();
    dialog->folder_entry()->selectAll();
    type(dialog->folder_entry(), q((dir_.path() / "按回车").string()));
    QTest::keyClick(dialog->folder_entry(), Qt::Key_Return);
    QTRY_VERIFY(!root_->settings_dialog());
    QVERIFY2(config_text().find((dir_.path() / "按回车").string()) != std::string::npos, config_text().c_str());
}

QTEST_MAIN(SettingsDialogTest)
#include "settings_dialog_test.moc"
