#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "window/transfer_tally.h"

class CrawlRegistry;
class FollowPanel;
class LogViewWidget;
class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TransferStatusBar;
struct CrawlOptions;

// The main window (`root`): one row of inputs at the top, the crawl choices below it, the
// log view, and the status bar at the bottom. 开始下载 runs start_download_btn_click; every
// accepted press starts one crawl on a worker that the window's crawl registry owns.
class MainWindow final : public QWidget {
public:
    MainWindow();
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
    LogViewWidget* log_text() const { return log_text_; }
    FollowPanel* follow_panel() const { return follow_panel_; }
    TransferStatusBar* status_bar() const { return status_bar_; }
    const TransferTally& tally() const { return tally_; }

    // The start button's action: reads the inputs and starts one crawl, or reports why not.
    void start_download_btn_click();

    // The followed-creators list: 关注 adds the id in the user-id entry, 取消关注 removes the
    // selected one, 同步全部 runs every creator of the file one after another.
    void follow_click();
    void unfollow_click();
    void sync_all_click();

private:
    void start_crawl(CrawlOptions options, std::function<void(const CrawlOptions&)> job = {});
    void save_dir_ready(int crawl_number, const std::filesystem::path& save_path);
    void open_save_dir() const;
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
    LogViewWidget* log_text_;
    FollowPanel* follow_panel_;
    TransferStatusBar* status_bar_;
};
