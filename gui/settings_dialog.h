#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

#include "window/login_check_worker.h"
#include "window/settings_form.h"

class LogView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// What the dialog takes from the main window.
struct SettingsDialogContext {
    std::string user_id_text;           // 用户ID as typed: the preview's id, 检查登录's creator
    std::filesystem::path follow_file;  // 检查登录 with an empty 用户ID checks its creators
    LogView* text_widget = nullptr;     // where 保存 and 检查登录 log their lines
};

// 设置: shows config.yaml's values as open_settings_form() reads them and hands the edited
// form to press_save_settings. 保存 closes it once written; a value that cannot be used keeps
// it open with the reason beside the buttons. 检查登录 saves the same way, then checks the
// login on a worker that the dialog owns (closing the dialog stops the check).
class SettingsDialog final : public QDialog {
public:
    SettingsDialog(QWidget* parent, SettingsDialogContext context);
    ~SettingsDialog() override;

    // Runs after every successful save, with the form as saved.
    void on_saved(std::function<void(const SettingsForm& saved)> saved) { on_saved_ = std::move(saved); }

    QLineEdit* folder_entry() const { return folder_entry_; }
    QPushButton* folder_browse_btn() const { return folder_browse_btn_; }
    QLabel* preview_label() const { return preview_label_; }
    QRadioButton* paste_radio() const { return paste_radio_; }
    QPlainTextEdit* paste_box() const { return paste_box_; }
    QLabel* paste_status_label() const { return paste_status_label_; }
    QRadioButton* file_radio() const { return file_radio_; }
    QLineEdit* file_entry() const { return file_entry_; }
    QPushButton* file_browse_btn() const { return file_browse_btn_; }
    QRadioButton* firefox_radio() const { return firefox_radio_; }
    QComboBox* firefox_list() const { return firefox_list_; }
    QDoubleSpinBox* interval_box() const { return interval_box_; }
    QSpinBox* jobs_box() const { return jobs_box_; }
    QSpinBox* retries_box() const { return retries_box_; }
    QCheckBox* info_json_check() const { return info_json_check_; }
    QCheckBox* cover_check() const { return cover_check_; }
    QCheckBox* nfo_check() const { return nfo_check_; }
    QPushButton* save_btn() const { return save_btn_; }
    QPushButton* check_login_btn() const { return check_login_btn_; }
    QPushButton* cancel_btn() const { return cancel_btn_; }
    QLabel* outcome_label() const { return outcome_label_; }

private:
    void show_form(const SettingsForm& form);
    SettingsForm edited_form() const;
    void show_choice();
    void show_preview();
    void show_paste_status();
    bool save();
    void save_clicked();
    void check_login_clicked();
    void browse_folder();
    void browse_file();

    SettingsDialogContext context_;
    SettingsForm before_;         // as the file held it when last read
    double shown_interval_ = 0;  // what the number box showed for before_.interval
    std::function<void(const SettingsForm&)> on_saved_;

    QLineEdit* folder_entry_;
    QPushButton* folder_browse_btn_;
    QLabel* preview_label_;
    QRadioButton* paste_radio_;
    QPlainTextEdit* paste_box_;
    QLabel* paste_status_label_;
    QRadioButton* file_radio_;
    QLineEdit* file_entry_;
    QPushButton* file_browse_btn_;
    QRadioButton* firefox_radio_;
    QComboBox* firefox_list_;
    QDoubleSpinBox* interval_box_;
    QSpinBox* jobs_box_;
    QSpinBox* retries_box_;
    QCheckBox* info_json_check_;
    QCheckBox* cover_check_;
    QCheckBox* nfo_check_;
    QPushButton* save_btn_;
    QPushButton* check_login_btn_;
    QPushButton* cancel_btn_;
    QLabel* outcome_label_;

    // Last: a check still running stops and is waited for before the widgets go.
    LoginCheckWorker check_;
};
