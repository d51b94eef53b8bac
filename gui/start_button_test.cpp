// What one press of the start button asks for: which crawl it starts, if any, and what it
// reports first. The crawl start is recorded instead of run, so every case is exact.

#include <QLineEdit>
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
    Events view;
    LogView* started_with = nullptr;
    start_download(user_id_entry, max_pages_entry, &view,
                   [&](std::string id, long long limit, LogView* text_widget) {
                       started_with = text_widget;
                       view.list << QStringLiteral("crawl [%1] %2").arg(QString::fromStdString(id)).arg(limit);
                   });

    QCOMPARE(view.list, events);
    if (started_with) QCOMPARE(started_with, static_cast<LogView*>(&view));
    QCOMPARE(user_id_entry.text(), user_id);
    QCOMPARE(max_pages_entry.text(), max_pages);
}

QTEST_MAIN(StartButtonTest)
#include "start_button_test.moc"
