#pragma once

#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;
class QTreeWidget;

// The list of followed creators beside the log view: one row per creator of follow.txt (name,
// id, and when its save folder was last synced cleanly), an entry for an optional name, and
// the buttons 关注, 取消关注 and 同步全部. It only shows the file and reports presses; reading
// and editing the file is the core's (follow/followed.h), what a press does is the window's.
class FollowPanel final : public QWidget {
public:
    explicit FollowPanel(std::filesystem::path follow_file);

    QTreeWidget* list() const { return list_; }
    QLineEdit* name_entry() const { return name_entry_; }
    QPushButton* follow_btn() const { return follow_btn_; }
    QPushButton* unfollow_btn() const { return unfollow_btn_; }
    QPushButton* sync_all_btn() const { return sync_all_btn_; }
    const std::filesystem::path& follow_file() const { return follow_file_; }

    // Reads the file afresh and shows it; the selected creator stays selected when it is
    // still listed. The error line when the file cannot be read (the list is then empty).
    std::optional<std::string> reload();

    // The id of the selected row, if any.
    std::optional<std::string> selected_id() const;

private:
    std::filesystem::path follow_file_;
    QTreeWidget* list_;
    QLineEdit* name_entry_;
    QPushButton* follow_btn_;
    QPushButton* unfollow_btn_;
    QPushButton* sync_all_btn_;
};
