// The main window as the user sees it: its texts, the placement of the input row, the crawl
// choices, the log view and the status bar, how the layout takes a change of window size, the
// keyboard, and the button's wiring.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeWidget>

#include "gui/auto_sync_row.h"
#include "gui/follow_panel.h"
#include "gui/log_view_widget.h"
#include "gui/main_window.h"
#include "gui/settings_dialog.h"
#include "gui/transfer_status_bar.h"
#include "runlog/runlog.h"
#include "system/program_dir.h"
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

// Geometry in the coordinates of `root`, the window the widget is in.
QRect in_root(const QWidget& root, const QWidget* widget) {
    return QRect(widget->mapTo(&root, QPoint(0, 0)), widget->size());
}

// Each of `controls` lies inside `root` and clear of the others.
void check_apart(const QWidget& root, const QList<QWidget*>& controls) {
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QVERIFY(controls[i]);
        const QRect r = in_root(root, controls[i]);
        QVERIFY2(root.rect().contains(r), qPrintable(controls[i]->metaObject()->className() + QString::number(i)));
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            QVERIFY2(!r.intersects(in_root(root, controls[j])), qPrintable(QString("%1 and %2").arg(i).arg(j)));
    }
}

// config.yaml in the program folder for the length of a scope: a press of 开始下载 then goes
// on to read the entries instead of asking for the settings.
class ConfigFile {
public:
    explicit ConfigFile(const TempDir& dir) : path_(dir.path() / "config.yaml") { dir.write("config.yaml", "timeout: 5\n"); }
    ~ConfigFile() { std::filesystem::remove(path_); }
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

private:
    std::filesystem::path path_;
};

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
    void a_wide_cjk_font_fits_at_the_least_size();
    void log_view_font();
    void button_reports_empty_id_in_the_view();
    void enter_in_either_entry_presses_start();
    void tab_follows_the_row();
    void choices_start_from_config_data();
    void choices_start_from_config();

private:
    TempDir program_dir_;
    MainWindow* root_ = nullptr;
};

void MainWindowTest::initTestCase() {
    // The button's own messages are logged, so the run log needs a home away from the tree;
    // config.yaml, which the window reads for its choices, is looked for there too (and is
    // absent unless a test writes one).
    set_program_dir(program_dir_.path());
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
    QCOMPARE(row_widget(*root_, 5), root_->stop_btn());
    QCOMPARE(root_->stop_btn()->text(), QStringLiteral("停止"));
    QCOMPARE(root_->sync_check()->text(), QStringLiteral("只下载新视频"));
    QCOMPARE(root_->open_dir_btn()->text(), QStringLiteral("打开保存目录"));
    QCOMPARE(root_->settings_btn()->text(), QStringLiteral("设置"));
    auto* jobs_label = qobject_cast<QLabel*>(root_->jobs_box()->parentWidget()->findChildren<QLabel*>().value(0));
    QVERIFY(jobs_label);
    QCOMPARE(jobs_label->text(), QStringLiteral("同时下载："));
    QCOMPARE(jobs_label->buddy(), root_->jobs_box());

    QCOMPARE(root_->user_id_entry()->text(), QString());
    QCOMPARE(root_->max_pages_entry()->text(), QString());
    QCOMPARE(root_->log_text()->toPlainText(), QString());
    QVERIFY(root_->log_text()->isReadOnly());
    QCOMPARE(root_->log_text()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Nothing runs and no folder is known yet; without config.yaml the choices are the
    // defaults.
    QVERIFY(root_->start_btn()->isEnabled());
    QVERIFY(!root_->stop_btn()->isEnabled());
    QVERIFY(!root_->open_dir_btn()->isEnabled());
    QVERIFY(!root_->sync_check()->isChecked());
    QCOMPARE(root_->jobs_box()->value(), 1);
    QCOMPARE(root_->jobs_box()->minimum(), 1);
    QCOMPARE(root_->jobs_box()->maximum(), 8);
    QCOMPARE(root_->status_bar()->crawls_label()->text(), QStringLiteral("正在爬取：0 个"));
    QCOMPARE(root_->status_bar()->saved_label()->text(), QStringLiteral("已保存视频：0 个"));
    QCOMPARE(root_->status_bar()->progress_bar()->value(), 0);
}

// 10 px inside the frame, 5 px around each of the first four cells (so 10 px between two
// of them), 10 px left and right of each button, everything from the left edge.
void MainWindowTest::input_row_spacing() {
    const QRect frame = in_root(*root_, root_->input_frame());
    QCOMPARE(frame.topLeft(), QPoint(0, 0));
    QCOMPARE(frame.width(), root_->width());

    QRect previous;
    int tallest = 0;
    for (int column = 0; column < 6; ++column) {
        QWidget* widget = row_widget(*root_, column);
        QVERIFY(widget);
        const QRect r = in_root(*root_, widget);
        const int gap = column == 0 ? r.left() : r.left() - previous.right() - 1;
        const int want = column == 0 ? 10 + 5 : column == 4 ? 5 + 10 : column == 5 ? 10 + 10 : 5 + 5;
        QCOMPARE(gap, want);
        QCOMPARE(r.size(), widget->sizeHint());
        tallest = qMax(tallest, r.height());
        previous = r;
    }
    // The row's height is the tallest cell: its widget and 5 px above and below.
    QCOMPARE(frame.height(), 10 + 5 + tallest + 5 + 10);
    // The buttons sit in the middle of their cells.
    for (const QPushButton* b : {root_->start_btn(), root_->stop_btn()})
        QCOMPARE(in_root(*root_, b).center().y(), frame.center().y());
}

// The choices sit between the input row and the log view, the status bar along the bottom;
// the log view keeps its 10 px on every side and fills what is left.
void MainWindowTest::log_view_fills_the_rest() {
    const QRect frame = in_root(*root_, root_->input_frame());
    const QRect choices = in_root(*root_, root_->choices_frame());
    const QRect log = in_root(*root_, root_->log_text());
    const QRect status = in_root(*root_, root_->status_bar());
    QCOMPARE(choices.top(), frame.bottom() + 1);
    QCOMPARE(choices.width(), root_->width());
    // The choices line up under the row's first label.
    QCOMPARE(in_root(*root_, root_->sync_check()).left(), 10 + 5);
    QVERIFY(choices.contains(in_root(*root_, root_->jobs_box())));
    QVERIFY(choices.contains(in_root(*root_, root_->open_dir_btn())));
    QVERIFY(in_root(*root_, root_->jobs_box()).left() > in_root(*root_, root_->sync_check()).right());
    QVERIFY(in_root(*root_, root_->open_dir_btn()).left() > in_root(*root_, root_->jobs_box()).right());
    // 设置 right after 打开保存目录, on the same line.
    QCOMPARE(in_root(*root_, root_->settings_btn()).left(), in_root(*root_, root_->open_dir_btn()).right() + 1 + 20);
    QCOMPARE(in_root(*root_, root_->settings_btn()).center().y(), in_root(*root_, root_->open_dir_btn()).center().y());

    QCOMPARE(log.left(), 10);
    QCOMPARE(log.top(), choices.bottom() + 1 + 10);
    QCOMPARE(status.top() - 1 - log.bottom(), 10);
    // The followed-creators list stands beside it, narrower, with the same 10 px outside.
    const QRect list = in_root(*root_, root_->follow_panel());
    QVERIFY(list.left() > log.right());
    QVERIFY(list.width() < log.width() / 2);
    QCOMPARE(root_->width() - 1 - list.right(), 10);
    QCOMPARE(list.top(), log.top());
    QCOMPARE(list.bottom(), log.bottom());
    QCOMPARE(status.left(), 0);
    QCOMPARE(status.width(), root_->width());
    QCOMPARE(status.bottom(), root_->height() - 1);
    QVERIFY(status.contains(in_root(*root_, root_->status_bar()->progress_bar())));
}

void MainWindowTest::extra_size_goes_to_the_log_view() {
    const QRect frame = in_root(*root_, root_->input_frame());
    const QRect log = in_root(*root_, root_->log_text());
    const QRect button = in_root(*root_, root_->start_btn());
    const QRect choices = in_root(*root_, root_->choices_frame());
    const int status_height = root_->status_bar()->height();

    root_->resize(1100, 800);
    QTRY_COMPARE(root_->size(), QSize(1100, 800));
    QCOMPARE(in_root(*root_, root_->input_frame()).height(), frame.height());
    QCOMPARE(in_root(*root_, root_->start_btn()), button);
    QCOMPARE(in_root(*root_, root_->choices_frame()).height(), choices.height());
    QCOMPARE(root_->status_bar()->height(), status_height);
    QCOMPARE(in_root(*root_, root_->log_text()), log.adjusted(0, 0, 300, 200));

    // Narrower, down to the input row's own width (which 停止 has widened): the log view
    // gives up the width and the height.
    const int narrow = root_->minimumSizeHint().width();
    QVERIFY2(narrow < 760, qPrintable(QString::number(narrow)));
    root_->resize(narrow, 400);
    QTRY_COMPARE(root_->size(), QSize(narrow, 400));
    QCOMPARE(in_root(*root_, root_->input_frame()).height(), frame.height());
    QCOMPARE(in_root(*root_, root_->log_text()), log.adjusted(0, 0, narrow - 800, -200));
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

// With a wide CJK font and large text for the whole application, the window made as small as
// it lets itself be still holds every control whole, each clear of the others, each button
// and column title whole.
void MainWindowTest::a_wide_cjk_font_fits_at_the_least_size() {
    if (!QFontDatabase::hasFamily(QStringLiteral("WenQuanYi Micro Hei"))) QSKIP("needs WenQuanYi Micro Hei");
    // The application's font for this test only.
    struct Restore {
        QFont font = QApplication::font();
        ~Restore() { QApplication::setFont(font); }
    } restore;
    QFont wide(QStringLiteral("WenQuanYi Micro Hei"));
    wide.setPixelSize(24);
    QApplication::setFont(wide);
    delete root_;
    root_ = new MainWindow;
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_));
    root_->resize(1, 1);
    QTRY_COMPARE(root_->size(), root_->minimumSize());
    QVERIFY2(root_->width() > 800, qPrintable(QString::number(root_->width())));

    FollowPanel* panel = root_->follow_panel();
    check_apart(*root_, {row_widget(*root_, 0), root_->user_id_entry(), row_widget(*root_, 2), root_->max_pages_entry(),
                         root_->start_btn(), root_->stop_btn(), root_->sync_check(), root_->jobs_box(),
                         root_->open_dir_btn(), root_->settings_btn(), root_->log_text(), panel->list(),
                         panel->name_entry(), panel->follow_btn(), panel->unfollow_btn(), panel->sync_all_btn()});
    for (const QPushButton* b : {root_->start_btn(), root_->stop_btn(), root_->open_dir_btn(), root_->settings_btn(),
                                 panel->follow_btn(), panel->unfollow_btn(), panel->sync_all_btn()})
        QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()), qPrintable(b->text()));
    const QHeaderView* header = panel->list()->header();
    for (int column = 0; column < header->count(); ++column) {
        const QString title = panel->list()->headerItem()->text(column);
        QVERIFY2(header->sectionSize(column) >= header->fontMetrics().horizontalAdvance(title), qPrintable(title));
    }

    // 设置 made as small as it lets itself be: every control whole, each clear of the others,
    // every caption whole.
    QTest::mouseClick(root_->settings_btn(), Qt::LeftButton);
    SettingsDialog* dialog = root_->settings_dialog();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->resize(1, 1);
    QTRY_COMPARE(dialog->size(), dialog->minimumSize());
    const QList<QWidget*> dialog_controls{
        dialog->folder_entry(), dialog->folder_browse_btn(), dialog->preview_label(), dialog->paste_radio(),
        dialog->paste_box(), dialog->paste_status_label(), dialog->file_radio(), dialog->file_entry(),
        dialog->file_browse_btn(), dialog->firefox_radio(), dialog->firefox_list(), dialog->interval_box(),
        dialog->jobs_box(), dialog->retries_box(), dialog->info_json_check(), dialog->cover_check(),
        dialog->nfo_check(), dialog->save_btn(), dialog->check_login_btn(), dialog->cancel_btn(),
        dialog->outcome_label()};
    QList<QWidget*> apart = dialog_controls;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->buddy()) apart << label;
    QCOMPARE(apart.size(), dialog_controls.size() + 6);  // the six captions of the left column
    check_apart(*dialog, apart);
    for (const QWidget* w : apart) {
        // Every control at least as big as it asks to be; every caption whole.
        QVERIFY2(w->width() >= w->minimumSizeHint().width(), w->metaObject()->className());
        if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(b->text()));
            QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(b->text()));
        }
        if (const auto* label = qobject_cast<const QLabel*>(w); label && label->buddy())
            QVERIFY2(w->width() >= w->fontMetrics().horizontalAdvance(label->text()), qPrintable(label->text()));
    }
    // The entries and the boxes keep the room they are measured for.
    for (const QWidget* w : std::initializer_list<const QWidget*>{dialog->folder_entry(), dialog->file_entry(),
                                                                   dialog->paste_box(), dialog->interval_box(),
                                                                   dialog->jobs_box(), dialog->retries_box(),
                                                                   dialog->firefox_list()})
        QVERIFY2(w->width() >= w->sizeHint().width(), w->metaObject()->className());
    // The drop-down list's text field holds its widest item.
    QComboBox* list = dialog->firefox_list();
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.rect = list->rect();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
    for (int i = 0; i < list->count(); ++i)
        QVERIFY2(field.width() >= list->fontMetrics().horizontalAdvance(list->itemText(i)), qPrintable(list->itemText(i)));
    // The wrapped lines have the height their text needs at the width they got.
    dialog->outcome_label()->setText(QStringLiteral("无法自动修改配置项 interval：用 {…} 写成的映射无法在原处修改，请手动修改"));
    QTRY_VERIFY(dialog->outcome_label()->height() >= dialog->outcome_label()->heightForWidth(dialog->outcome_label()->width()));
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!root_->settings_dialog());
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
    const ConfigFile config(program_dir_);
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

// Enter in either entry is a press of 开始下载: here with an empty id, so each press only
// reports the empty id.
void MainWindowTest::enter_in_either_entry_presses_start() {
    const ConfigFile config(program_dir_);
    for (QLineEdit* entry : {root_->user_id_entry(), root_->max_pages_entry()}) {
        entry->setFocus();
        QTest::keyClick(entry, Qt::Key_Return);
    }
    QTest::keyClick(root_->max_pages_entry(), Qt::Key_Enter);
    QTRY_COMPARE(root_->log_text()->toPlainText().count(QStringLiteral("[ERR] 用户ID不能为空！")), 3);
}

void MainWindowTest::tab_follows_the_row() {
    const QList<QWidget*> order{root_->user_id_entry(), root_->max_pages_entry(), root_->start_btn(),
                                root_->stop_btn(), root_->sync_check(), root_->jobs_box(), root_->open_dir_btn(),
                                root_->settings_btn(), root_->auto_sync_row()->auto_sync_check()};
    // Disabled buttons take no focus: enable them to see their place.
    root_->stop_btn()->setEnabled(true);
    root_->open_dir_btn()->setEnabled(true);
    root_->activateWindow();
    root_->user_id_entry()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), root_->user_id_entry());
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[i]);
    }
}

void MainWindowTest::choices_start_from_config_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("sync");
    QTest::addColumn<int>("jobs");

    QTest::newRow("both set") << "sync: true\nconcurrent_downloads: 3\n" << true << 3;
    QTest::newRow("sync off, the most at once") << "sync: false\nconcurrent_downloads: 8\n" << false << 8;
    QTest::newRow("keys missing") << "timeout: 5\n" << false << 1;
    QTest::newRow("above the box's range is held at 8") << "concurrent_downloads: 100\n" << false << 8;
    QTest::newRow("a number past 64 bits is no whole number here") << "concurrent_downloads: 99999999999999999999\n" << false << 1;
    QTest::newRow("below 1 is held at 1") << "concurrent_downloads: -4\n" << false << 1;
    QTest::newRow("not booleans or whole numbers")
        << "sync: 'yes please'\nconcurrent_downloads: 2.5\n" << false << 1;
    QTest::newRow("text number is not a number") << "concurrent_downloads: '4'\n" << false << 1;
    // Templates are not filled for this: a save folder template that would fail a crawl's load
    // does not keep the window from its choices.
    QTest::newRow("templates are not looked at")
        << "save_dir_prefix: v/{nope}\nsync: true\nconcurrent_downloads: 2\n" << true << 2;
    QTest::newRow("not YAML") << "sync: [true\n" << false << 1;
    QTest::newRow("not a mapping") << "- sync\n- true\n" << false << 1;
}

void MainWindowTest::choices_start_from_config() {
    QFETCH(QString, config);
    QFETCH(bool, sync);
    QFETCH(int, jobs);

    program_dir_.write("config.yaml", config.toStdString());
    MainWindow root;
    std::filesystem::remove(program_dir_.path() / "config.yaml");
    QCOMPARE(root.sync_check()->isChecked(), sync);
    QCOMPARE(root.jobs_box()->value(), jobs);
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
