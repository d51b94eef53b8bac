#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "window/followed_rows_loader.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

// The list of followed creators beside the log view: one row per creator of follow.txt (name,
// id, and when its save folder was last synced cleanly), an entry for an optional name, and
// the buttons 关注, 取消关注 and 同步全部. It only shows the file and reports presses; reading
// and editing the file is the core's (follow/followed.h), what a press does is the window's.
// The rows are read on a thread of their own (every listed creator's archive may be held by a
// crawl for a while) and shown when they arrive.
class FollowPanel final : public QWidget {
public:
    explicit FollowPanel(std::filesystem::path follow_file);
    ~FollowPanel() override;

    QTreeWidget* list() const { return list_; }
    QLineEdit* name_entry() const { return name_entry_; }
    QPushButton* follow_btn() const { return follow_btn_; }
    QPushButton* unfollow_btn() const { return unfollow_btn_; }
    QPushButton* sync_all_btn() const { return sync_all_btn_; }
    const std::filesystem::path& follow_file() const { return rows_.follow_file(); }

    // Reads the file afresh and shows it when read; the selected creator stays selected when
    // it is still listed. Returns at once. `report_error`: the rows, when they arrive, are
    // handed on with the word that their error line (the file cannot be read, the list is then
    // empty) is to be logged.
    void reload(bool report_error = false);

    // Runs after each time rows were shown, on the window's thread.
    using RowsShown = std::function<void(const FollowedRows& rows, bool report_error)>;
    void on_rows_shown(RowsShown shown) { rows_shown_ = std::move(shown); }

    // The id of the selected row, if any.
    std::optional<std::string> selected_id() const;

private:
    void show_rows(const FollowedRows& rows);

    QTreeWidget* list_;
    QLineEdit* name_entry_;
    QPushButton* follow_btn_;
    QPushButton* unfollow_btn_;
    QPushButton* sync_all_btn_;
    RowsShown rows_shown_;
    bool report_error_ = false;  // a reload asked for the error line of the rows to come
    FollowedRowsLoader rows_;
};
