#pragma once

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "window/auto_sync_schedule.h"
#include "window/transfer_tally.h"

class AutoSyncRow;
class CrawlRegistry;
class FollowPanel;
class LogViewWidget;
class QCheckBox;
class QCloseEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class SettingsDialog;
class TrayIcon;
class TransferStatusBar;
struct CrawlOptions;

// What the window takes from the world outside it, so that tests can stand in for it.
struct WindowSeams {
    AutoSyncClock clock;       // the time the automatic runs are planned by, and how often it is read
    std::optional<bool> tray;  // an icon in the notification area; nothing: where the desktop has one
    // Where notices go; nothing: the notification area's message, else the status bar.
    std::function<void(const QString& text)> notice;
};

// The main window (`root`): one row of inputs at the top, the crawl choices below it, the
// log view, and the status bar at the bottom. 开始下载 runs start_download_btn_click; every
// accepted press starts one crawl on a worker that the window's crawl registry owns.
//
// With 自动同步 checked, a timer runs 同步全部 of the followed list every so many hours (see
// window/auto_sync_schedule.h) and tells of its outcome in the notification area; there, the
// window's × hides it instead of ending the program.
class MainWindow final : public QWidget {
public:
    explicit MainWindow(WindowSeams seams = {});
    ~MainWindow() override;

    QFrame* input_frame() const { return input_frame_; }
    QLineEdit* user_id_entry() const { return user_id_entry_; }
    QLineEdit* max_pages_entry() const { return max_pages_entry_; }
    QPushButton* start_btn() const { return start_btn_; }
    QPushButton* stop_btn() const { return stop_btn_; }
    QFrame* choices_frame() const { return choices_frame_; }
    QCheckBox* sync_check() const { return sync_check_; }
    QSpinBox* jobs_box() const { return jobs_box_; }
    QPushButton* open_dir_btn() const { return open_dir_btn_; }
    QPushButton* settings_btn() const { return settings_btn_; }
    // The 设置 dialog while it is open, else null.
    SettingsDialog* settings_dialog() const;
    LogViewWidget* log_text() const { return log_text_; }
    FollowPanel* follow_panel() const { return follow_panel_; }
    TransferStatusBar* status_bar() const { return status_bar_; }
    const TransferTally& tally() const { return tally_; }
    AutoSyncRow* auto_sync_row() const { return auto_sync_row_; }
    QLabel* next_sync_label() const { return next_sync_label_; }
    TrayIcon* tray() const { return tray_; }

    // Shows the window as the program starts: `minimized`, only the icon in the notification
    // area (the window minimised where there is none).
    void show_at_start(bool minimized);

    // 退出 in the notification area's menu: ends the program as closing the window without
    // automatic sync does.
    void quit_program();

    // Asks the automatic-sync rule now (the timer does so on every tick).
    void auto_sync_tick();

    // The start button's action: reads the inputs and starts one crawl, or reports why not.
    void start_download_btn_click();

    // The followed-creators list: 关注 adds the id in the user-id entry, 取消关注 removes the
    // selected one, 同步全部 runs every creator of the file one after another.
    void follow_click();
    void unfollow_click();
    void sync_all_click();

    // 设置 opens the settings dialog. Without config.yaml, 开始下载 and 同步全部 say so in the log
    // and open it instead of starting anything (设置 says so too); its 保存 writes the file.
    void settings_click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void start_crawl(CrawlOptions options, std::function<void(const CrawlOptions&)> job = {});
    void start_auto_sync(int hours);
    void auto_sync_ended(std::optional<std::string> notice);
    void auto_sync_choice_changed();
    void autostart_clicked();
    void notify(const QString& text);
    void save_dir_ready(int crawl_number, const std::filesystem::path& save_path);
    void open_save_dir() const;
    void open_settings();
    // A press that would crawl, without config.yaml: the line that says so, and 设置 instead.
    // True when that was the press's answer.
    bool settings_first();
    void crawls_changed();

    // Declared before the registry: the registry's crawls report into it until they have
    // ended, and the registry waits for them when it goes.
    TransferTally tally_;
    std::unique_ptr<CrawlRegistry> registry_;
    int crawls_started_ = 0;
    int save_dir_crawl_ = 0;  // the number of the crawl whose folder open_dir_btn opens
    std::filesystem::path save_dir_;

    QFrame* input_frame_;
    QLineEdit* user_id_entry_;
    QLineEdit* max_pages_entry_;
    QPushButton* start_btn_;
    QPushButton* stop_btn_;
    QFrame* choices_frame_;
    QCheckBox* sync_check_;
    QSpinBox* jobs_box_;
    QPushButton* open_dir_btn_;
    QPushButton* settings_btn_;
    LogViewWidget* log_text_;
    FollowPanel* follow_panel_;
    TransferStatusBar* status_bar_;
    AutoSyncRow* auto_sync_row_;
    QLabel* next_sync_label_;
    QPointer<SettingsDialog> settings_dialog_;

    AutoSyncClock clock_;
    std::function<void(const QString&)> notice_;
    QTimer* auto_timer_;
    TrayIcon* tray_ = nullptr;
    std::filesystem::path program_;              // what the start-up entry starts
    std::optional<WallTime> last_auto_start_;    // the last automatic run's start
    std::optional<WallTime> newest_sync_;        // the list's newest clean sync, as the window opened
    bool rows_read_ = false;                     // the list's first rows have arrived
    bool auto_running_ = false;
    int saved_hours_ = 0;                        // the period as config.yaml last got it
    bool told_hidden_ = false;
    bool quitting_ = false;
};
