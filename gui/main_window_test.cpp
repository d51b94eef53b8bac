// The main window as the user sees it: its texts, the placement of the input row and the log
// view, how the layout takes a change of window size, and the button's wiring.

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/log_view_widget.h"
#include "gui/main_window.h"
#include "runlog/runlog.h"
#include "tests/support/temp_dir.h"

namespace {

// The widget in grid column `column` of the input row.
QWidget* row_widget(const MainWindow& root, int column) {
    auto* grid = qobject_cast<QGridLayout*>(root.input_frame()->layout());
    if (!grid) return nullptr;
    QLayoutItem* cell = grid->itemAtPosition(0, column);
    if (!cell || !cell->layout() || cell->layout()->count() != 1) return nullptr;
    return cell->layout()->itemAt(0)->widget();
}

// Geometry in the window's coordinates.
QRect in_root(const MainWindow& root, const QWidget* widget) {
    return QRect(widget->mapTo(&root, QPoint(0, 0)), widget->size());
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void texts_and_initial_state();
    void input_row_spacing();
    void log_view_fills_the_rest();
    void extra_size_goes_to_the_log_view();
    void entries_are_30_and_10_characters_wide();
    void log_view_font();
    void button_reports_empty_id_in_the_view();

private:
    TempDir program_dir_;
    MainWindow* root_ = nullptr;
};

void MainWindowTest::initTestCase() {
    // The button's own messages are logged, so the run log needs a home away from the tree.
    init_log_file(program_dir_.path());
    start_log_file();
}

void MainWindowTest::init() {
    root_ = new MainWindow;
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_));
}

void MainWindowTest::cleanup() {
    delete root_;
    root_ = nullptr;
}

void MainWindowTest::texts_and_initial_state() {
    QCOMPARE(root_->windowTitle(), QStringLiteral("快手视频下载工具（Pelmo）"));
    QCOMPARE(root_->size(), QSize(800, 600));

    auto* id_label = qobject_cast<QLabel*>(row_widget(*root_, 0));
    auto* limit_label = qobject_cast<QLabel*>(row_widget(*root_, 2));
    QVERIFY(id_label && limit_label);
    QCOMPARE(id_label->text(), QStringLiteral("用户ID："));
    QCOMPARE(limit_label->text(), QStringLiteral("最大页数（留空=全部）："));
    QCOMPARE(row_widget(*root_, 1), root_->user_id_entry());
    QCOMPARE(row_widget(*root_, 3), root_->max_pages_entry());
    QCOMPARE(row_widget(*root_, 4), root_->start_btn());
    QCOMPARE(root_->start_btn()->text(), QStringLiteral("开始下载"));

    QCOMPARE(root_->user_id_entry()->text(), QString());
    QCOMPARE(root_->max_pages_entry()->text(), QString());
    QCOMPARE(root_->log_text()->toPlainText(), QString());
    QVERIFY(root_->log_text()->isReadOnly());
    QCOMPARE(root_->log_text()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// 10 px inside the frame, 5 px around each of the first four cells (so 10 px between two
// of them), 10 px left and right of the button, everything from the left edge.
void MainWindowTest::input_row_spacing() {
    const QRect frame = in_root(*root_, root_->input_frame());
    QCOMPARE(frame.topLeft(), QPoint(0, 0));
    QCOMPARE(frame.width(), root_->width());

    QRect previous;
    int tallest = 0;
    for (int column = 0; column < 5; ++column) {
        QWidget* widget = row_widget(*root_, column);
        QVERIFY(widget);
        const QRect r = in_root(*root_, widget);
        const int gap = column == 0 ? r.left() : r.left() - previous.right() - 1;
        const int want = column == 0 ? 10 + 5 : column == 4 ? 5 + 10 : 5 + 5;
        QCOMPARE(gap, want);
        QCOMPARE(r.size(), widget->sizeHint());
        tallest = qMax(tallest, r.height());
        previous = r;
    }
    // The row's height is the tallest cell: its widget and 5 px above and below.
    QCOMPARE(frame.height(), 10 + 5 + tallest + 5 + 10);
    // The button sits in the middle of its cell.
    const QRect button = in_root(*root_, root_->start_btn());
    QCOMPARE(button.center().y(), frame.center().y());
}

void MainWindowTest::log_view_fills_the_rest() {
    const QRect frame = in_root(*root_, root_->input_frame());
    const QRect log = in_root(*root_, root_->log_text());
    QCOMPARE(log.left(), 10);
    QCOMPARE(log.top(), frame.bottom() + 1 + 10);
    QCOMPARE(root_->width() - 1 - log.right(), 10);
    QCOMPARE(root_->height() - 1 - log.bottom(), 10);
}

void MainWindowTest::extra_size_goes_to_the_log_view() {
    const QRect frame = in_root(*root_, root_->input_frame());
    const QRect log = in_root(*root_, root_->log_text());
    const QRect button = in_root(*root_, root_->start_btn());

    root_->resize(1100, 800);
    QTRY_COMPARE(root_->size(), QSize(1100, 800));
    QCOMPARE(in_root(*root_, root_->input_frame()).height(), frame.height());
    QCOMPARE(in_root(*root_, root_->start_btn()), button);
    QCOMPARE(in_root(*root_, root_->log_text()), log.adjusted(0, 0, 300, 200));

    root_->resize(640, 400);
    QTRY_COMPARE(root_->size(), QSize(640, 400));
    QCOMPARE(in_root(*root_, root_->input_frame()).height(), frame.height());
    QCOMPARE(in_root(*root_, root_->log_text()), log.adjusted(0, 0, -160, -200));
}

void MainWindowTest::entries_are_30_and_10_characters_wide() {
    const QLineEdit* id_entry = root_->user_id_entry();
    const QLineEdit* limit_entry = root_->max_pages_entry();
    const qreal average = QFontMetricsF(id_entry->font()).averageCharWidth();
    // Same frame and margins, so the difference is the room for 20 characters.
    QVERIFY(qAbs(id_entry->width() - limit_entry->width() - 20 * average) <= 1);
    QVERIFY(limit_entry->width() >= 10 * average);
    QVERIFY(limit_entry->width() < 13 * average);
}

void MainWindowTest::log_view_font() {
    const QFont font = root_->log_text()->font();
    QCOMPARE(font.pointSize(), 9);
    const QString want = QFontDatabase::hasFamily(QStringLiteral("Consolas"))
                             ? QStringLiteral("Consolas")
                             : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QCOMPARE(font.family(), want);
    QVERIFY(QFontInfo(font).fixedPitch());
}

void MainWindowTest::button_reports_empty_id_in_the_view() {
    root_->user_id_entry()->setText(QStringLiteral(" \t　"));
    root_->max_pages_entry()->setText(QStringLiteral("abc"));
    QTest::mouseClick(root_->start_btn(), Qt::LeftButton);
    QTRY_VERIFY(!root_->log_text()->toPlainText().isEmpty());

    const QStringList lines = root_->log_text()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].endsWith(QStringLiteral("] [ERR] 用户ID不能为空！")), qPrintable(lines[0]));
    QCOMPARE(root_->user_id_entry()->text(), QStringLiteral(" \t　"));
    QCOMPARE(root_->max_pages_entry()->text(), QStringLiteral("abc"));
    QVERIFY(root_->start_btn()->isEnabled());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
