#pragma once

#include <QWidget>

class LogViewWidget;
class QFrame;
class QLineEdit;
class QPushButton;

// The main window (`root`): one row of inputs at the top and the log view below it.
// The button runs start_download_btn_click with the two entries and the log view.
class MainWindow final : public QWidget {
public:
    MainWindow();

    QFrame* input_frame() const { return input_frame_; }
    QLineEdit* user_id_entry() const { return user_id_entry_; }
    QLineEdit* max_pages_entry() const { return max_pages_entry_; }
    QPushButton* start_btn() const { return start_btn_; }
    LogViewWidget* log_text() const { return log_text_; }

private:
    QFrame* input_frame_;
    QLineEdit* user_id_entry_;
    QLineEdit* max_pages_entry_;
    QPushButton* start_btn_;
    LogViewWidget* log_text_;
};
