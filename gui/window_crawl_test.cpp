// Presses of the start button that run real crawls on their workers, against the local fake
// of the service: the crawls reach their ends, each download shows one live progress line in
// the view, and the view, standard output and the log file tell the same story.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "system/program_dir.h"
#include "gui/log_view_widget.h"
#include "gui/main_window.h"
#include "runlog/runlog.h"
#include "tests/support/fake_service_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int CRAWL_WAIT_MS = 60000;
const QRegularExpression STAMP(QStringLiteral("^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\] "));
const QString HEADER_START = QStringLiteral("【快手下载工具日志】启动时间：");

#ifdef _WIN32
int duplicate_fd(int fd) { return _dup(fd); }
int replace_fd(int from, int to) { return _dup2(from, to); }
int close_fd(int fd) { return _close(fd); }
int stdio_fd(std::FILE* f) { return _fileno(f); }
#else
int duplicate_fd(int fd) { return dup(fd); }
int replace_fd(int from, int to) { return dup2(from, to); }
int close_fd(int fd) { return close(fd); }
int stdio_fd(std::FILE* f) { return fileno(f); }
#endif

// Sends everything written to standard output into a file until the end of its scope.
class StdoutCapture {
public:
    explicit StdoutCapture(const std::filesystem::path& file) {
        std::fflush(stdout);
        saved_ = duplicate_fd(stdio_fd(stdout));
        std::FILE* target = std::fopen(file.string().c_str(), "wb");
        replace_fd(stdio_fd(target), stdio_fd(stdout));
        std::fclose(target);
    }
    ~StdoutCapture() {
        std::fflush(stdout);
        replace_fd(saved_, stdio_fd(stdout));
        close_fd(saved_);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

private:
    int saved_;
};

// The messages of a log text: stamps, header lines and empty lines (the line end that
// follows each download on standard output) removed. Progress lines are kept with a
// "progress " mark when `keep_progress`, and dropped otherwise.
QStringList messages(const QString& text, bool keep_progress) {
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty() || line.startsWith(HEADER_START)) continue;
        const auto stamp = STAMP.match(line);
        const QString message = stamp.hasMatch() ? line.mid(stamp.capturedLength()) : line;
        if (message.startsWith(QStringLiteral("[PROG]"))) {
            if (keep_progress) out << QStringLiteral("progress ") + message;
            continue;
        }
        out << message;
    }
    return out;
}

QString read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return QString::fromStdString(text.str());
}

QString done_line(int count, const std::filesystem::path& save_dir) {
    return QStringLiteral("[DONE] 爬取完成！累计完整下载视频 %1 个，保存路径：%2")
        .arg(count)
        .arg(QString::fromStdString(save_dir.string()));
}

}  // namespace

class WindowCrawlTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void one_click_crawls_into_the_view();
    void two_clicks_run_two_crawls_to_their_ends();

private:
    void press_start(const QString& user_id, const QString& max_pages);
    bool view_has_done_lines(int count) const;
    void check_outputs_agree(const std::filesystem::path& stdout_file);
    std::filesystem::path save_dir(const std::string& user_id) const { return dir_.path() / "videos" / user_id; }
    std::filesystem::path requests_file() const { return dir_.path() / "requests.jsonl"; }

    TempDir dir_;
    FakeServiceProcess service_;
    MainWindow* root_ = nullptr;
};

void WindowCrawlTest::initTestCase() {
    // Every crawl gets a page of two videos, the first in two pieces, then an empty page.
    dir_.write("scenario.json", R"({
      "pages_by_cursor": {
        "": {"result": 1, "pcursor": "page2", "feeds": [
          {"photo": {"caption": "第一个视频", "id": "1001", "photoUrls": [{"url": "{base}/v/first"}]}},
          {"photo": {"caption": "second one", "id": "1002", "photoUrls": [{"url": "{base}/v/second"}]}}
        ]},
        "page2": {"result": 1, "pcursor": "", "feeds": []}
      },
      "videos": {"first": {"size": 1572864}, "second": {"size": 300000}}
    })");
    const std::string base = service_.start(dir_.path() / "scenario.json", requests_file());
    QVERIFY2(!base.empty(), "the fake service does not start");
    dir_.write("config.yaml", "api_url: '" + base + "/feed'\n"
                              "timeout: 5\n"
                              "interval: 0\n"
                              "save_dir_prefix: '" + (dir_.path() / "videos").string() + "/{user_id}'\n"
                              "headers:\n"
                              "  User-Agent: 'TestAgent/1.0'\n"
                              "  Referer: 'https://www.kuaishou.com/profile/{user_id}'\n"
                              "  profile_referer: 'https://www.kuaishou.com/profile/{user_id}'\n"
                              "  Content-Type: 'application/json'\n");
    set_program_dir(dir_.path());
}

void WindowCrawlTest::init() {
    init_log_file(dir_.path());
    start_log_file();
    root_ = new MainWindow;
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_));
}

void WindowCrawlTest::cleanup() {
    // After a failure a crawl may still be running and writing to the window's view: the
    // window is then left alone, hidden, for the rest of the run.
    if (QTest::currentTestFailed())
        root_->hide();
    else
        delete root_;
    root_ = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir_.path() / "videos", ec);
}

void WindowCrawlTest::press_start(const QString& user_id, const QString& max_pages) {
    root_->user_id_entry()->setText(user_id);
    root_->max_pages_entry()->setText(max_pages);
    QTest::mouseClick(root_->start_btn(), Qt::LeftButton);
}

bool WindowCrawlTest::view_has_done_lines(int count) const {
    return root_->log_text()->toPlainText().count(QStringLiteral("\n[DONE] ")) == count;
}

// The view shows what was logged, in the order it was logged, plus the progress lines;
// standard output and the log file hold the same log lines.
void WindowCrawlTest::check_outputs_agree(const std::filesystem::path& stdout_file) {
    const QStringList view = messages(root_->log_text()->toPlainText(), false);
    QCOMPARE(messages(read_text(stdout_file), false), view);
    QCOMPARE(messages(read_text(log_file_path()), false), view);
    QVERIFY(read_text(log_file_path()).startsWith(HEADER_START));
    QVERIFY(!read_text(log_file_path()).contains(QStringLiteral("[PROG]")));
}

void WindowCrawlTest::one_click_crawls_into_the_view() {
    const std::filesystem::path stdout_file = dir_.path() / "stdout-one.txt";
    {
        StdoutCapture capture(stdout_file);
        press_start(QStringLiteral("alice"), QStringLiteral("abc"));
        QVERIFY2(wait_until([this] { return view_has_done_lines(1); }, CRAWL_WAIT_MS), "the crawl does not end");
    }
    const QStringList view = messages(root_->log_text()->toPlainText(), true);

    // The bad limit is reported before anything of the crawl, which then runs without a limit.
    QCOMPARE(view.value(0), QStringLiteral("[WARN] 最大页数输入无效，默认下载全部页数"));
    QCOMPARE(view.value(1), QStringLiteral("配置加载成功"));
    QCOMPARE(view.last(), done_line(2, save_dir("alice")));

    // Each download: its start line, one progress line holding the final state, its result.
    const qsizetype first_start = view.indexOf(QRegularExpression(QStringLiteral("^\\[DOWN\\] 开始下载：.*_1001\\.mp4$")));
    QVERIFY(first_start > 0);
    QCOMPARE(view.value(first_start + 1), QStringLiteral("progress [PROG] 进度：100.0% (1.50MB/1.50MB)"));
    QVERIFY(view.value(first_start + 2).startsWith(QStringLiteral("[OK] 下载完成：")));
    QVERIFY(view.value(first_start + 2).endsWith(QStringLiteral("_1001.mp4")));
    QCOMPARE(view.value(first_start + 3), QStringLiteral("[DOWN] 开始下载：second one_1002.mp4"));
    QCOMPARE(view.value(first_start + 4), QStringLiteral("progress [PROG] 进度：100.0% (0.29MB/0.29MB)"));
    QCOMPARE(view.value(first_start + 5),
             QStringLiteral("[OK] 下载完成：") + QString::fromStdString((save_dir("alice") / "second one_1002.mp4").string()));
    QCOMPARE(view.filter(QRegularExpression(QStringLiteral("^progress "))).size(), 2);

    check_outputs_agree(stdout_file);
    QCOMPARE(std::filesystem::file_size(save_dir("alice") / "second one_1002.mp4"), 300000u);
}

void WindowCrawlTest::two_clicks_run_two_crawls_to_their_ends() {
    const std::filesystem::path stdout_file = dir_.path() / "stdout-two.txt";
    {
        StdoutCapture capture(stdout_file);
        press_start(QStringLiteral("bob"), QString());
        press_start(QStringLiteral("carol"), QStringLiteral("1"));
        QVERIFY2(wait_until([this] { return view_has_done_lines(2); }, CRAWL_WAIT_MS), "the crawls do not end");
    }
    const QStringList view = messages(root_->log_text()->toPlainText(), true);

    QVERIFY(view.contains(done_line(2, save_dir("bob"))));
    QVERIFY(view.contains(done_line(2, save_dir("carol"))));
    // Four downloads, however their lines interleave: one progress line each, complete.
    const QStringList progress = view.filter(QRegularExpression(QStringLiteral("^progress ")));
    QCOMPARE(progress.size(), 4);
    for (const QString& line : progress) QVERIFY2(line.contains(QStringLiteral("100.0%")), qPrintable(line));

    check_outputs_agree(stdout_file);
    for (const char* user : {"bob", "carol"})
        QCOMPARE(std::filesystem::file_size(save_dir(user) / "second one_1002.mp4"), 300000u);

    // carol's load comes while bob is still on his first page: bob's later page still names
    // his own profile, never hers.
    int feed_requests = 0;
    std::ifstream recorded(requests_file());
    for (std::string line; std::getline(recorded, line);) {
        const QJsonObject request = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (request.value(QStringLiteral("method")).toString() != QStringLiteral("POST")) continue;
        const QString user = QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8())
                                 .object().value(QStringLiteral("user_id")).toString();
        if (user != QStringLiteral("bob") && user != QStringLiteral("carol")) continue;
        ++feed_requests;
        QStringList referers;
        for (const QJsonValue& header : request.value(QStringLiteral("headers")).toArray()) {
            const QJsonArray pair = header.toArray();
            if (pair.at(0).toString() == QStringLiteral("Referer") || pair.at(0).toString() == QStringLiteral("profile_referer"))
                referers << pair.at(1).toString();
        }
        const QString own = QStringLiteral("https://www.kuaishou.com/profile/") + user;
        QCOMPARE(referers, QStringList({own, own}));
    }
    QCOMPARE(feed_requests, 3);  // bob: two pages; carol: one (her limit)
}

QTEST_MAIN(WindowCrawlTest)
#include "window_crawl_test.moc"
