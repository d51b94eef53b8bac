// What one press of the start button asks for: which crawl it starts, if any, with which
// choices, and what it reports first. The crawl start is recorded instead of run, so every
// case is exact.

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <vector>

#include "gui/start_button.h"
#include "runlog/log_view.h"
#include "runlog/runlog.h"
#include "tests/support/temp_dir.h"

namespace {

// Collects, in order, the lines the click logs to the view and the crawl it starts.
class Events final : public LogView {
public:
    void append_line(std::string line) override {
        // The stamp differs from run to run; the message is what counts.
        const auto space = line.find("] ");
        list << QString::fromStdString(space == std::string::npos ? line : line.substr(space + 2));
    }
    void show_progress(std::uint64_t, std::string line) override {
        list << QStringLiteral("progress ") + QString::fromStdString(line);
    }

    QStringList list;
};

}  // namespace

class StartButtonTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void click_data();
    void click();
    void choices_reach_the_crawl_data();
    void choices_reach_the_crawl();

private:
    TempDir program_dir_;
};

void StartButtonTest::initTestCase() {
    init_log_file(program_dir_.path());
    start_log_file();
}

void StartButtonTest::click_data() {
    QTest::addColumn<QString>("user_id");
    QTest::addColumn<QString>("max_pages");
    QTest::addColumn<QStringList>("events");

    const QString empty_id = QStringLiteral("[ERR] 用户ID不能为空！");
    const QString bad_limit = QStringLiteral("[WARN] 最大页数输入无效，默认下载全部页数");

    QTest::newRow("empty id starts nothing") << "" << "3" << QStringList{empty_id};
    QTest::newRow("id of white space starts nothing")
        << QStringLiteral(" \t\u3000\u00a0\u2028") << "" << QStringList{empty_id};
    QTest::newRow("empty id is reported before the limit is looked at") << "" << "abc" << QStringList{empty_id};
    QTest::newRow("id is trimmed, inner space kept")
        << QStringLiteral("\u3000 ab c\t") << "" << QStringList{"crawl [ab c] 0"};
    QTest::newRow("a zero-width space is part of the id")
        << QStringLiteral("\u200bx") << "" << QStringList{QStringLiteral("crawl [\u200bx] 0")};
    QTest::newRow("empty limit is no limit") << "u1" << "" << QStringList{"crawl [u1] 0"};
    QTest::newRow("limit of white space is no limit, without a warning")
        << "u1" << QStringLiteral(" \u3000 ") << QStringList{"crawl [u1] 0"};
    QTest::newRow("letters: warning first, then a crawl without limit")
        << "u1" << "abc" << QStringList{bad_limit, "crawl [u1] 0"};
    QTest::newRow("a number with letters is not a number") << "u1" << "3a" << QStringList{bad_limit, "crawl [u1] 0"};
    QTest::newRow("a fraction is not a whole number") << "u1" << "1.5" << QStringList{bad_limit, "crawl [u1] 0"};
    QTest::newRow("spaces around a number") << "u1" << " 3 " << QStringList{"crawl [u1] 3"};
    QTest::newRow("zero, no warning") << "u1" << "0" << QStringList{"crawl [u1] 0"};
    QTest::newRow("negative, no warning") << "u1" << "-2" << QStringList{"crawl [u1] -2"};
    QTest::newRow("plus sign") << "u1" << "+7" << QStringList{"crawl [u1] 7"};
}

void StartButtonTest::click() {
    QFETCH(QString, user_id);
    QFETCH(QString, max_pages);
    QFETCH(QStringList, events);

    QLineEdit user_id_entry(user_id);
    QLineEdit max_pages_entry(max_pages);
    QCheckBox sync_check;
    QSpinBox jobs_box;
    Events view;
    LogView* started_with = nullptr;
    start_download(user_id_entry, max_pages_entry, sync_check, jobs_box, &view, [&](CrawlOptions options) {
        started_with = options.text_widget;
        view.list << QStringLiteral("crawl [%1] %2").arg(QString::fromStdString(options.user_id)).arg(options.max_pages);
    });

    QCOMPARE(view.list, events);
    if (started_with) QCOMPARE(started_with, static_cast<LogView*>(&view));
    QCOMPARE(user_id_entry.text(), user_id);
    QCOMPARE(max_pages_entry.text(), max_pages);
}

// The check box and the number box go into every crawl's options as explicit values, so
// that the configuration's own keys never decide for a crawl started from the window; the
// stop token and the observer are the registry's to add.
void StartButtonTest::choices_reach_the_crawl_data() {
    QTest::addColumn<bool>("sync");
    QTest::addColumn<int>("jobs");

    QTest::newRow("unchecked, one at a time") << false << 1;
    QTest::newRow("checked, one at a time") << true << 1;
    QTest::newRow("unchecked, the most at once") << false << 8;
    QTest::newRow("checked, three at once") << true << 3;
}

void StartButtonTest::choices_reach_the_crawl() {
    QFETCH(bool, sync);
    QFETCH(int, jobs);

    QLineEdit user_id_entry(QStringLiteral("u1"));
    QLineEdit max_pages_entry(QStringLiteral("2"));
    QCheckBox sync_check;
    sync_check.setChecked(sync);
    QSpinBox jobs_box;
    jobs_box.setRange(1, 8);
    jobs_box.setValue(jobs);
    Events view;
    std::vector<CrawlOptions> started;
    start_download(user_id_entry, max_pages_entry, sync_check, jobs_box, &view,
                   [&](CrawlOptions options) { started.push_back(std::move(options)); });

    QCOMPARE(started.size(), 1u);
    const CrawlOptions& options = started.front();
    QCOMPARE(options.user_id, std::string("u1"));
    QCOMPARE(options.max_pages, 2LL);
    QVERIFY(options.sync.has_value());
    QCOMPARE(*options.sync, sync);
    QVERIFY(options.jobs.has_value());
    QCOMPARE(*options.jobs, jobs);
    QVERIFY(!options.stop.stop_possible());
    QVERIFY(options.observer == nullptr);
    QVERIFY(view.list.isEmpty());
}

QTEST_MAIN(StartButtonTest)
#include "start_button_test.moc"
