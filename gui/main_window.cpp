#include "gui/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "follow/follow_file.h"
#include "follow/followed.h"
#include "gui/auto_sync_row.h"
#include "gui/follow_panel.h"
#include "gui/tray_icon.h"
#include "system/program_dir.h"
#include "window/auto_sync_run.h"
#include "window/auto_sync_setting.h"
#include "window/crawl_choices.h"
#include "window/crawl_registry.h"
#include "gui/log_view_widget.h"
#include "gui/measured_controls.h"
#include "gui/post_to.h"
#include "gui/settings_dialog.h"
#include "gui/start_button.h"
#include "gui/transfer_status_bar.h"
#include "runlog/runlog.h"
#include "util/files.h"
#include "window/follow_presses.h"
#include "window/follow_texts.h"
#include "window/settings_press.h"
#include "window/window_texts.h"

namespace {

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// One grid cell: `widget` with `x` pixels of spacing left and right and `y` above and below.
QLayout* cell(QWidget* widget, int x, int y, Qt::Alignment alignment) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(x, y, x, y);
    layout->setSpacing(0);
    layout->addWidget(widget, 0, alignment);
    return layout;
}

}  // namespace

MainWindow::MainWindow(WindowSeams seams)
    : registry_(std::make_unique<CrawlRegistry>(post_to(this), [this] { crawls_changed(); })),
      input_frame_(new QFrame),
      user_id_entry_(new CharEntry(USER_ID_CHARS)),
      max_pages_entry_(new CharEntry(MAX_PAGES_CHARS)),
      start_btn_(new QPushButton(text(START_TEXT))),
      stop_btn_(new QPushButton(text(STOP_TEXT))),
      choices_frame_(new QFrame),
      sync_check_(new QCheckBox(text(SYNC_TEXT))),
      jobs_box_(new QSpinBox),
      open_dir_btn_(new QPushButton(text(OPEN_DIR_TEXT))),
      settings_btn_(new QPushButton(text(SETTINGS_TEXT))),
      log_text_(new LogViewWidget),
      follow_panel_(new FollowPanel(follow_file_path())),
      status_bar_(new TransferStatusBar(tally_, [this] { return registry_->running(); })),
      auto_sync_row_(nullptr),
      next_sync_label_(new QLabel),
      clock_(std::move(seams.clock)),
      notice_(std::move(seams.notice)),
      auto_timer_(new QTimer(this)),
      program_(locate_program(nullptr)) {
    setWindowTitle(text(WINDOW_TITLE));
    resize(WINDOW_WIDTH, WINDOW_HEIGHT);

    auto* grid = new QGridLayout(input_frame_);
    grid->setContentsMargins(FRAME_MARGIN, FRAME_MARGIN, FRAME_MARGIN, FRAME_MARGIN);
    grid->setSpacing(0);
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    grid->addLayout(cell(new QLabel(text(USER_ID_LABEL)), CELL_SPACING, CELL_SPACING, left), 0, 0);
    grid->addLayout(cell(user_id_entry_, CELL_SPACING, CELL_SPACING, left), 0, 1);
    grid->addLayout(cell(new QLabel(text(MAX_PAGES_LABEL)), CELL_SPACING, CELL_SPACING, left), 0, 2);
    grid->addLayout(cell(max_pages_entry_, CELL_SPACING, CELL_SPACING, left), 0, 3);
    grid->addLayout(cell(start_btn_, BUTTON_SPACING_X, BUTTON_SPACING_Y, Qt::AlignCenter), 0, 4);
    grid->addLayout(cell(stop_btn_, BUTTON_SPACING_X, BUTTON_SPACING_Y, Qt::AlignCenter), 0, 5);
    // The row keeps its natural width at the left edge; extra width goes to this filler.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 6);
    input_frame_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The choices for the next press, lined up under the row's first label.
    const CrawlChoices choices = initial_crawl_choices();
    sync_check_->setChecked(choices.sync);
    jobs_box_->setRange(MIN_JOBS, MAX_JOBS);
    jobs_box_->setValue(choices.jobs);
    auto* jobs_label = new QLabel(text(JOBS_LABEL));
    jobs_label->setBuddy(jobs_box_);
    auto* choices_row = new QHBoxLayout;
    choices_row->setContentsMargins(0, 0, 0, 0);
    choices_row->setSpacing(0);
    choices_row->addWidget(sync_check_);
    choices_row->addSpacing(CHOICE_SPACING);
    choices_row->addWidget(jobs_label);
    choices_row->addWidget(jobs_box_);
    choices_row->addSpacing(CHOICE_SPACING);
    choices_row->addWidget(open_dir_btn_);
    choices_row->addSpacing(CHOICE_SPACING);
    choices_row->addWidget(settings_btn_);
    choices_row->addStretch(1);
    // Unattended running, on a second line under the first choice.
    auto_sync_row_ = new AutoSyncRow(choices.auto_sync_hours, read_autostart(program_));
    saved_hours_ = choices.auto_sync_hours;
    auto* choices_lines = new QVBoxLayout;
    choices_lines->setContentsMargins(0, 0, 0, 0);
    choices_lines->setSpacing(CELL_SPACING);
    choices_lines->addLayout(choices_row);
    choices_lines->addWidget(auto_sync_row_);
    auto* choices_outer = new QVBoxLayout(choices_frame_);
    choices_outer->setContentsMargins(FRAME_MARGIN + CELL_SPACING, 0, FRAME_MARGIN, 0);
    choices_outer->addLayout(choices_lines);
    choices_frame_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    status_bar_->addWidget(next_sync_label_);

    // The log view keeps its spacing and takes every extra pixel; the list beside it keeps
    // its width until the user drags the splitter.
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(log_text_);
    splitter->addWidget(follow_panel_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({WINDOW_WIDTH, FOLLOW_PANEL_WIDTH});
    auto* log_area = new QVBoxLayout;
    log_area->setContentsMargins(LOG_SPACING, LOG_SPACING, LOG_SPACING, LOG_SPACING);
    log_area->addWidget(splitter);

    auto* root_layout = new QVBoxLayout(this);
    root_layout->setContentsMargins(0, 0, 0, 0);
    root_layout->setSpacing(0);
    root_layout->addWidget(input_frame_);
    root_layout->addWidget(choices_frame_);
    root_layout->addLayout(log_area, 1);
    root_layout->addWidget(status_bar_);

    // Tab follows the row, then the choices; the log view comes last.
    setTabOrder(user_id_entry_, max_pages_entry_);
    setTabOrder(max_pages_entry_, start_btn_);
    setTabOrder(start_btn_, stop_btn_);
    setTabOrder(stop_btn_, sync_check_);
    setTabOrder(sync_check_, jobs_box_);
    setTabOrder(jobs_box_, open_dir_btn_);
    setTabOrder(open_dir_btn_, settings_btn_);
    setTabOrder(settings_btn_, auto_sync_row_->auto_sync_check());
    setTabOrder(auto_sync_row_->auto_sync_check(), auto_sync_row_->hours_box());
    setTabOrder(auto_sync_row_->hours_box(), auto_sync_row_->autostart_check());
    setTabOrder(auto_sync_row_->autostart_check(), log_text_);
    setTabOrder(log_text_, follow_panel_->list());
    user_id_entry_->setFocus();

    stop_btn_->setEnabled(false);
    open_dir_btn_->setEnabled(false);

    connect(start_btn_, &QPushButton::clicked, this, [this] { start_download_btn_click(); });
    connect(user_id_entry_, &QLineEdit::returnPressed, start_btn_, &QPushButton::click);
    connect(max_pages_entry_, &QLineEdit::returnPressed, start_btn_, &QPushButton::click);
    connect(stop_btn_, &QPushButton::clicked, this, [this] { registry_->stop_all(); });
    connect(open_dir_btn_, &QPushButton::clicked, this, [this] { open_save_dir(); });
    connect(settings_btn_, &QPushButton::clicked, this, [this] { settings_click(); });
    connect(follow_panel_->follow_btn(), &QPushButton::clicked, this, [this] { follow_click(); });
    connect(follow_panel_->unfollow_btn(), &QPushButton::clicked, this, [this] { unfollow_click(); });
    connect(follow_panel_->sync_all_btn(), &QPushButton::clicked, this, [this] { sync_all_click(); });
    connect(follow_panel_->list(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item) user_id_entry_->setText(item->text(1));
    });

    connect(auto_sync_row_->auto_sync_check(), &QCheckBox::toggled, this, [this] { auto_sync_choice_changed(); });
    connect(auto_sync_row_->hours_box(), &QSpinBox::valueChanged, this, [this] { auto_sync_choice_changed(); });
    connect(auto_sync_row_->autostart_check(), &QCheckBox::clicked, this, [this] { autostart_clicked(); });
    if (seams.tray.value_or(QSystemTrayIcon::isSystemTrayAvailable()))
        tray_ = new TrayIcon(
            this, [this] { sync_all_click(); }, [this] { quit_program(); });
    follow_panel_->on_rows_shown([this](const FollowedRows& rows, bool report_error) {
        if (report_error && rows.error) log_info(*rows.error, log_text_);
        if (rows_read_) return;
        // The first rows, right after the window opened: the automatic runs may begin.
        rows_read_ = true;
        newest_sync_ = newest_last_sync(rows.rows);
        auto_sync_tick();
    });
    connect(auto_timer_, &QTimer::timeout, this, [this] { auto_sync_tick(); });
    auto_timer_->start(clock_.tick);
}

MainWindow::~MainWindow() {
    // An open 设置 goes first: a login check it runs stops while the log view still stands.
    delete settings_dialog_;
    // Crawls still running (only when the program goes on without its window) stop first,
    // while the view and the tally they report to still stand.
    registry_.reset();
}

void MainWindow::start_download_btn_click() {
    if (settings_first()) return;
    start_download(*user_id_entry_, *max_pages_entry_, *sync_check_, *jobs_box_, log_text_,
                   [this](CrawlOptions options) { start_crawl(std::move(options)); });
}

void MainWindow::start_crawl(CrawlOptions options, std::function<void(const CrawlOptions&)> job) {
    const int number = ++crawls_started_;
    auto observer = std::make_unique<TallyObserver>(
        tally_, post_to(this), [this, number](std::filesystem::path path) { save_dir_ready(number, path); });
    registry_->start(std::move(options), std::move(observer), std::move(job));
}

void MainWindow::follow_click() {
    if (!press_follow(follow_panel_->follow_file(), user_id_entry_->text().toStdString(),
                      follow_panel_->name_entry()->text().toStdString(), log_text_))
        return;
    follow_panel_->name_entry()->clear();
    follow_panel_->reload(true);
}

void MainWindow::unfollow_click() {
    const auto id = follow_panel_->selected_id();
    if (!id) return;
    press_unfollow(follow_panel_->follow_file(), *id, log_text_);
    // Shown afresh also when the file did not list the id any more: the row goes.
    follow_panel_->reload(true);
}

void MainWindow::sync_all_click() {
    if (settings_first()) return;
    SyncAllPress press =
        read_sync_all_press(follow_panel_->follow_file(), sync_check_->isChecked(), jobs_box_->value(), log_text_);
    start_crawl(std::move(press.options), std::move(press.job));
}

bool MainWindow::settings_first() {
    if (!log_missing_config(log_text_)) return false;
    open_settings();
    return true;
}

void MainWindow::settings_click() {
    (void)log_missing_config(log_text_);
    open_settings();
}

SettingsDialog* MainWindow::settings_dialog() const { return settings_dialog_.data(); }

void MainWindow::open_settings() {
    if (settings_dialog_) {
        settings_dialog_->raise();
        settings_dialog_->activateWindow();
        return;
    }
    settings_dialog_ = new SettingsDialog(
        this, {user_id_entry_->text().toStdString(), follow_panel_->follow_file(), log_text_});
    settings_dialog_->on_saved([this](const SettingsForm& saved) { jobs_box_->setValue(saved.concurrent_downloads); });
    connect(settings_dialog_, &QDialog::finished, settings_dialog_, &QObject::deleteLater);
    settings_dialog_->open();
}

// The button opens the folder of the most recently started crawl that has one.
void MainWindow::save_dir_ready(int crawl_number, const std::filesystem::path& save_path) {
    if (crawl_number < save_dir_crawl_) return;
    save_dir_crawl_ = crawl_number;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(save_path, ec);
    save_dir_ = ec ? save_path : absolute;
    open_dir_btn_->setEnabled(true);
    open_dir_btn_->setToolTip(QString::fromStdString(path_to_utf8(save_dir_)));
}

void MainWindow::open_save_dir() const {
    if (save_dir_.empty()) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path_to_utf8(save_dir_))));
}

void MainWindow::crawls_changed() {
    stop_btn_->setEnabled(registry_->running() > 0);
    status_bar_->refresh();
    // A crawl that ended may have synced a followed creator's folder.
    follow_panel_->reload();
    // A crawl started by hand that ended may let a held-back automatic run go.
    auto_sync_tick();
}

void MainWindow::auto_sync_tick() {
    // Before the list was read its newest sync is not known.
    if (!rows_read_) return;
    AutoSyncInputs in;
    in.hours = auto_sync_row_->hours();
    in.last_auto_start = last_auto_start_;
    in.newest_last_sync = newest_sync_;
    in.now = clock_.now();
    in.auto_running = auto_running_;
    in.hand_crawl_running = registry_->running() > (auto_running_ ? 1 : 0);
    const AutoSyncDecision decision = decide_auto_sync(in);
    if (decision.run_now) start_auto_sync(in.hours);
    next_sync_label_->setText(decision.next ? QString::fromStdString(next_auto_sync_text(*decision.next)) : QString());
}

void MainWindow::start_auto_sync(int hours) {
    last_auto_start_ = clock_.now();
    auto_running_ = true;
    const PostToWindow post = post_to(this);
    AutoSyncStart start = read_auto_sync_start(follow_panel_->follow_file(), hours, jobs_box_->value(), log_text_,
                                               [this, post](std::optional<std::string> notice) {
                                                   post([this, notice = std::move(notice)]() mutable {
                                                       auto_sync_ended(std::move(notice));
                                                   });
                                               });
    start_crawl(std::move(start.options), std::move(start.job));
}

void MainWindow::auto_sync_ended(std::optional<std::string> notice) {
    auto_running_ = false;
    if (notice) notify(QString::fromStdString(*notice));
    auto_sync_tick();
}

void MainWindow::auto_sync_choice_changed() {
    const int hours = auto_sync_row_->hours();
    if (hours != saved_hours_) {
        saved_hours_ = hours;
        if (auto warning = save_auto_sync_hours(hours)) log_info(*warning, log_text_);
    }
    auto_sync_tick();
}

void MainWindow::autostart_clicked() {
    QCheckBox* box = auto_sync_row_->autostart_check();
    // A click on a stale entry's half-checked box writes it afresh for this program.
    auto_sync_row_->show_autostart(change_autostart(program_, box->checkState() != Qt::Unchecked, log_text_));
}

void MainWindow::notify(const QString& text) {
    if (notice_)
        notice_(text);
    else if (tray_)
        tray_->show_message(text);
    else
        status_bar_->showMessage(text);
}

void MainWindow::show_at_start(bool minimized) {
    if (!minimized)
        show();
    else if (!tray_)
        showMinimized();
    // With an icon in the notification area the window stays hidden until the icon is used.
}

void MainWindow::quit_program() {
    quitting_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (tray_ && !quitting_ && auto_sync_row_->hours() > 0) {
        event->ignore();
        hide();
        if (!told_hidden_) {
            told_hidden_ = true;
            notify(QString::fromUtf8(HIDDEN_TO_TRAY_NOTICE));
        }
        return;
    }
    event->accept();
    // With an icon in the notification area the program does not end with its last window
    // (the icon's menu is a window too): ending the main one ends it.
    if (tray_) QCoreApplication::quit();
}
