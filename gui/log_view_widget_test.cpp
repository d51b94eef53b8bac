// The log view as crawl workers use it: lines handed over from other threads, progress lines
// replaced where they stand, and a view the user cannot type into.

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gui/log_view_widget.h"

namespace {

QStringList view_lines(const QPlainTextEdit& view) {
    return view.toPlainText().split(QLatin1Char('\n'));
}

// Runs every hand-over posted so far.
void apply_hand_overs() { QCoreApplication::sendPostedEvents(); }

}  // namespace

class LogViewWidgetTest : public QObject {
    Q_OBJECT

private slots:
    void updates_apply_in_call_order_data();
    void updates_apply_in_call_order();
    void workers_lines_keep_their_order();
    void stays_read_only_and_scrolled_to_end();
    void size_hint_holds_100_columns_by_30_lines();
};

// Steps are "L:text" for append_line and "P<id>:text" for show_progress.
void LogViewWidgetTest::updates_apply_in_call_order_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");

    QTest::newRow("lines are appended in order")
        << QStringList{"L:one", "L:two", "L:three"} << "one\ntwo\nthree";
    QTest::newRow("first progress update appends a line at the end")
        << QStringList{"L:start", "P1:10%"} << "start\n10%";
    QTest::newRow("later updates replace the same line, even with lines below it")
        << QStringList{"L:down a", "P1:a 10%", "L:other crawl", "P1:a 50%", "L:more", "P1:a 100%", "L:ok a"}
        << "down a\na 100%\nother crawl\nmore\nok a";
    QTest::newRow("each download keeps a line of its own")
        << QStringList{"P1:a 1%", "P2:b 1%", "P1:a 2%", "P3:c 1%", "P2:b 2%", "P1:a 3%"}
        << "a 3%\nb 2%\nc 1%";
    QTest::newRow("lines with embedded line ends before and after a progress line")
        << QStringList{"L:[s] \n===== 第 1 页请求 =====", "P7:p 0%", "L:[s] \n[DONE] x", "P7:p 100%"}
        << "[s] \n===== 第 1 页请求 =====\np 100%\n[s] \n[DONE] x";
}

void LogViewWidgetTest::updates_apply_in_call_order() {
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    LogViewWidget view;
    for (const QString& step : steps) {
        const qsizetype colon = step.indexOf(QLatin1Char(':'));
        const std::string text = step.mid(colon + 1).toStdString();
        if (step.startsWith(QLatin1Char('L')))
            view.append_line(text);
        else
            view.show_progress(step.mid(1, colon - 1).toULongLong(), text);
    }
    // Even on the view's own thread nothing is applied on the caller's stack: every update
    // goes through the one event queue, so a line logged by the window cannot overtake lines
    // that workers handed over before it.
    QCOMPARE(view.toPlainText(), QString());
    apply_hand_overs();
    QCOMPARE(view.toPlainText(), expected);
}

// Workers log under one lock, as the run log does, so the order of the calls is well defined:
// the view must show exactly that order, with one progress line per download in the place
// of its first update, holding its last update.
void LogViewWidgetTest::workers_lines_keep_their_order() {
    constexpr int workers = 4;
    constexpr int lines_per_worker = 300;
    constexpr int first_progress_at = 50;

    LogViewWidget view;
    std::mutex log_mutex;
    int next_sequence = 0;
    std::vector<std::string> expected;

    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            const std::string name = "w" + std::to_string(w);
            for (int i = 0; i < lines_per_worker; ++i) {
                std::lock_guard lock(log_mutex);
                if (i >= first_progress_at) {
                    // The line takes its place at the first update and ends up with the last.
                    if (i == first_progress_at)
                        expected.push_back(name + " progress " + std::to_string(lines_per_worker - 1));
                    view.show_progress(static_cast<std::uint64_t>(100 + w), name + " progress " + std::to_string(i));
                }
                const std::string line = std::to_string(next_sequence++) + " " + name;
                expected.push_back(line);
                view.append_line(line);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    apply_hand_overs();

    QStringList want;
    for (const std::string& e : expected) want << QString::fromStdString(e);
    QCOMPARE(view_lines(view), want);
}

void LogViewWidgetTest::stays_read_only_and_scrolled_to_end() {
    LogViewWidget view;
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    for (int i = 0; i < 200; ++i) view.append_line("line " + std::to_string(i));
    view.show_progress(1, "progress 1%");
    apply_hand_overs();
    QScrollBar* bar = view.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // The user scrolls up to read; the next update brings the end back into sight.
    bar->setValue(0);
    view.show_progress(1, "progress 2%");
    apply_hand_overs();
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(view_lines(view).last(), QStringLiteral("progress 2%"));

    QVERIFY(view.isReadOnly());
    QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const QString before = view.toPlainText();
    view.setFocus();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClicks(&view, QStringLiteral("typed"));
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(view.toPlainText(), before);
}

// At its requested size the view shows 30 lines of 100 characters without wrapping or
// scrolling; one more line needs the scroll bar.
void LogViewWidgetTest::size_hint_holds_100_columns_by_30_lines() {
    LogViewWidget view;
    QVERIFY(QFontInfo(view.font()).fixedPitch());
    QStringList lines;
    for (int i = 0; i < 30; ++i) lines << QString(100, QLatin1Char(static_cast<char>('0' + i % 10)));
    view.setPlainText(lines.join(QLatin1Char('\n')));
    view.resize(view.sizeHint());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.layout()->lineCount(), 1);
    QCOMPARE(view.verticalScrollBar()->maximum(), 0);

    view.appendPlainText(QStringLiteral("one more"));
    QVERIFY(view.verticalScrollBar()->maximum() > 0);
}

QTEST_MAIN(LogViewWidgetTest)
#include "log_view_widget_test.moc"
