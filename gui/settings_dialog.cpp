#include "gui/settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <ctime>

#include "config/config_save.h"
#include "config/run_keys.h"
#include "gui/measured_controls.h"
#include "gui/post_to.h"
#include "util/files.h"
#include "window/crawl_choices.h"
#include "window/settings_measures.h"
#include "window/settings_press.h"
#include "window/window_texts.h"

namespace {

QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string utf8(const QString& text) { return text.toStdString(); }

// A picker's title: the caption it was opened from, without the label's colon.
QString picker_title(const char* caption) {
    QString title = text(caption);
    if (title.endsWith(QStringLiteral("："))) title.chop(1);
    return title;
}

// A line that shows what the dialog works out (a folder, what a paste holds, an outcome):
// plain text, wrapped where it is longer than the dialog is wide.
QLabel* status_line() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* row_label(const char* caption, QWidget* buddy) {
    auto* label = new QLabel(text(caption));
    label->setBuddy(buddy);
    return label;
}

// Widgets side by side at their natural widths; `grow`, when given, takes the extra width.
QHBoxLayout* side_by_side(std::initializer_list<QWidget*> widgets, QWidget* grow = nullptr) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(CELL_SPACING);
    for (QWidget* w : widgets) row->addWidget(w, w == grow ? 1 : 0);
    if (!grow) row->addStretch(1);
    return row;
}

}  // namespace

SettingsDialog::SettingsDialog(QWidget* parent, SettingsDialogContext context)
    : QDialog(parent),
      context_(std::move(context)),
      before_(open_settings_form()),
      folder_entry_(new CharEntry(SETTINGS_FOLDER_CHARS, QSizePolicy::MinimumExpanding)),
      folder_browse_btn_(new QPushButton(text(BROWSE_TEXT))),
      preview_label_(status_line()),
      paste_radio_(new QRadioButton(text(COOKIE_PASTE_TEXT))),
      paste_box_(new CharTextBox(PASTE_BOX_CHARS, PASTE_BOX_LINES)),
      paste_status_label_(status_line()),
      file_radio_(new QRadioButton(text(COOKIE_FILE_TEXT))),
      file_entry_(new CharEntry(SETTINGS_FILE_CHARS, QSizePolicy::MinimumExpanding)),
      file_browse_btn_(new QPushButton(text(BROWSE_TEXT))),
      firefox_radio_(new QRadioButton(text(COOKIE_FIREFOX_TEXT))),
      firefox_list_(new ItemsCombo),
      interval_box_(new QDoubleSpinBox),
      jobs_box_(new QSpinBox),
      retries_box_(new QSpinBox),
      info_json_check_(new QCheckBox(text(SIDECAR_INFO_TEXT))),
      cover_check_(new QCheckBox(text(SIDECAR_COVER_TEXT))),
      nfo_check_(new QCheckBox(text(SIDECAR_NFO_TEXT))),
      save_btn_(new QPushButton(text(SAVE_TEXT))),
      check_login_btn_(new QPushButton(text(CHECK_LOGIN_TEXT))),
      cancel_btn_(new QPushButton(text(CANCEL_TEXT))),
      outcome_label_(status_line()),
      check_(post_to(this)) {
    setWindowTitle(text(SETTINGS_TITLE));
    paste_box_->setPlaceholderText(text(PASTE_HINT));
    firefox_list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    interval_box_->setRange(0, MAX_INTERVAL_SECONDS);
    interval_box_->setDecimals(2);
    interval_box_->setSingleStep(0.5);
    jobs_box_->setRange(MIN_JOBS, MAX_JOBS);
    retries_box_->setRange(0, MAX_RETRIES);
    auto* sources = new QButtonGroup(this);
    for (QRadioButton* b : {paste_radio_, file_radio_, firefox_radio_}) sources->addButton(b);

    // A label column and a column of controls; each cookie source's controls sit with its
    // radio button.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2 * CELL_SPACING);
    grid->setVerticalSpacing(CELL_SPACING);
    grid->setColumnStretch(1, 1);
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    int row = 0;
    grid->addWidget(row_label(SAVE_FOLDER_LABEL, folder_entry_), row, 0, left);
    grid->addLayout(side_by_side({folder_entry_, folder_browse_btn_}, folder_entry_), row++, 1);
    grid->addWidget(preview_label_, row++, 1);
    grid->addWidget(row_label(COOKIE_LABEL, paste_radio_), row, 0, left);
    grid->addWidget(paste_radio_, row++, 1, left);
    grid->addWidget(paste_box_, row, 1);
    grid->setRowStretch(row++, 1);
    grid->addWidget(paste_status_label_, row++, 1);
    grid->addLayout(side_by_side({file_radio_, file_entry_, file_browse_btn_}, file_entry_), row++, 1);
    grid->addLayout(side_by_side({firefox_radio_, firefox_list_}), row++, 1);
    grid->addWidget(row_label(INTERVAL_LABEL, interval_box_), row, 0, left);
    grid->addLayout(side_by_side({interval_box_}), row++, 1);
    grid->addWidget(row_label(JOBS_SETTING_LABEL, jobs_box_), row, 0, left);
    grid->addLayout(side_by_side({jobs_box_}), row++, 1);
    grid->addWidget(row_label(RETRIES_LABEL, retries_box_), row, 0, left);
    grid->addLayout(side_by_side({retries_box_}), row++, 1);
    grid->addWidget(row_label(SIDECARS_LABEL, info_json_check_), row, 0, left);
    auto* sidecars = side_by_side({info_json_check_, cover_check_, nfo_check_});
    sidecars->setSpacing(CHOICE_SPACING);
    grid->addLayout(sidecars, row++, 1);

    // The buttons, and beside them what the last press came to.
    auto* buttons = side_by_side({save_btn_, check_login_btn_, cancel_btn_, outcome_label_}, outcome_label_);
    buttons->insertSpacing(3, CHOICE_SPACING);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(FRAME_MARGIN, FRAME_MARGIN, FRAME_MARGIN, FRAME_MARGIN);
    layout->setSpacing(LOG_SPACING);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    // Tab goes top to bottom, then along the buttons.
    const QWidget* const order[] = {folder_entry_, folder_browse_btn_, paste_radio_, paste_box_, file_radio_,
                                    file_entry_, file_browse_btn_, firefox_radio_, firefox_list_, interval_box_,
                                    jobs_box_, retries_box_, info_json_check_, cover_check_, nfo_check_,
                                    save_btn_, check_login_btn_, cancel_btn_};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i - 1]), const_cast<QWidget*>(order[i]));

    save_btn_->setDefault(true);
    show_form(before_);
    folder_entry_->setFocus();

    connect(folder_entry_, &QLineEdit::textChanged, this, [this] { show_preview(); });
    connect(paste_box_, &QPlainTextEdit::textChanged, this, [this] { show_paste_status(); });
    connect(sources, &QButtonGroup::buttonToggled, this, [this] { show_choice(); });
    connect(folder_browse_btn_, &QPushButton::clicked, this, [this] { browse_folder(); });
    connect(file_browse_btn_, &QPushButton::clicked, this, [this] { browse_file(); });
    connect(save_btn_, &QPushButton::clicked, this, [this] { save_clicked(); });
    connect(check_login_btn_, &QPushButton::clicked, this, [this] { check_login_clicked(); });
    connect(cancel_btn_, &QPushButton::clicked, this, &QDialog::reject);
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::show_form(const SettingsForm& form) {
    folder_entry_->setText(text(form.save_folder));
    paste_radio_->setChecked(form.cookie_choice == CookieChoice::Paste);
    file_radio_->setChecked(form.cookie_choice == CookieChoice::File);
    firefox_radio_->setChecked(form.cookie_choice == CookieChoice::Firefox);
    // Never a value from the files: the line under the box says what is set.
    paste_box_->clear();
    file_entry_->setText(text(form.cookies_file));
    firefox_list_->clear();
    firefox_list_->addItem(text(FIREFOX_DEFAULT_PROFILE));
    for (const std::string& name : firefox_profile_names()) firefox_list_->addItem(text(name));
    if (!form.firefox_profile.empty()) {
        // A profile the file names stays choosable even when it is not found here.
        int at = firefox_list_->findText(text(form.firefox_profile), Qt::MatchExactly);
        if (at <= 0) {
            firefox_list_->addItem(text(form.firefox_profile));
            at = firefox_list_->count() - 1;
        }
        firefox_list_->setCurrentIndex(at);
    }
    interval_box_->setValue(form.interval);
    shown_interval_ = interval_box_->value();
    jobs_box_->setValue(form.concurrent_downloads);
    retries_box_->setValue(form.retries);
    info_json_check_->setChecked(form.sidecars.info_json);
    cover_check_->setChecked(form.sidecars.cover);
    nfo_check_->setChecked(form.sidecars.nfo);
    show_choice();
    show_preview();
    show_paste_status();
}

SettingsForm SettingsDialog::edited_form() const {
    SettingsForm form = before_;
    form.save_folder = utf8(folder_entry_->text());
    form.cookie_choice = file_radio_->isChecked()      ? CookieChoice::File
                         : firefox_radio_->isChecked() ? CookieChoice::Firefox
                                                       : CookieChoice::Paste;
    form.pasted = utf8(paste_box_->toPlainText());
    form.cookies_file = utf8(file_entry_->text());
    form.firefox_profile = firefox_list_->currentIndex() > 0 ? utf8(firefox_list_->currentText()) : std::string();
    // The box shows two decimals: a value it only rounded for showing stays as the file has it.
    form.interval = interval_box_->value();
    if (form.interval == shown_interval_ && std::fabs(before_.interval - shown_interval_) < 0.01)
        form.interval = before_.interval;
    form.concurrent_downloads = jobs_box_->value();
    form.retries = retries_box_->value();
    form.sidecars = {info_json_check_->isChecked(), cover_check_->isChecked(), nfo_check_->isChecked()};
    return form;
}

void SettingsDialog::show_choice() {
    // Tab stops at the chosen source, as it does in the dialogs of the desktop; the arrow keys
    // move among the three.
    for (QRadioButton* b : {paste_radio_, file_radio_, firefox_radio_})
        b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    const bool paste = paste_radio_->isChecked();
    paste_box_->setEnabled(paste);
    paste_status_label_->setEnabled(paste);
    file_entry_->setEnabled(file_radio_->isChecked());
    file_browse_btn_->setEnabled(file_radio_->isChecked());
    firefox_list_->setEnabled(firefox_radio_->isChecked());
}

void SettingsDialog::show_preview() {
    preview_label_->setText(text(save_folder_preview(edited_form(), context_.user_id_text)));
}

void SettingsDialog::show_paste_status() {
    paste_status_label_->setText(text(paste_status(edited_form(), std::time(nullptr))));
}

// Saves the form as edited; on a refusal the reason stays beside the buttons.
bool SettingsDialog::save() {
    const SettingsForm after = edited_form();
    const SettingsSaveResult saved = press_save_settings(before_, after, context_.text_widget);
    if (!saved.ok) {
        outcome_label_->setText(text(saved.dialog_text));
        return false;
    }
    if (on_saved_) on_saved_(after);
    return true;
}

void SettingsDialog::save_clicked() {
    if (save()) accept();
}

void SettingsDialog::check_login_clicked() {
    if (check_.running() || !save()) return;
    // The dialog now shows what was saved, as it would if opened afresh.
    before_ = open_settings_form();
    show_form(before_);
    check_login_btn_->setEnabled(false);
    outcome_label_->setText(text(CHECKING_LOGIN_TEXT));
    (void)check_.start(context_.user_id_text, context_.follow_file, context_.text_widget, [this](const std::string& outcome) {
        outcome_label_->setText(text(outcome));
        check_login_btn_->setEnabled(true);
    });
}

void SettingsDialog::browse_folder() {
    const QString chosen = QFileDialog::getExistingDirectory(this, picker_title(SAVE_FOLDER_LABEL), folder_entry_->text());
    if (!chosen.isEmpty()) folder_entry_->setText(chosen);
}

void SettingsDialog::browse_file() {
    // A path in the entry is taken from config.yaml's folder, as the crawl takes it.
    const std::filesystem::path start = config_file_path().parent_path() / path_from_utf8(utf8(file_entry_->text()));
    const QString chosen = QFileDialog::getOpenFileName(this, picker_title(COOKIE_FILE_TEXT), text(path_to_utf8(start)));
    if (!chosen.isEmpty()) file_entry_->setText(chosen);
}
