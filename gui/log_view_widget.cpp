#include "gui/log_view_widget.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

#include "window/window_texts.h"

namespace {
QString to_qstring(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
}  // namespace

QFont log_font() {
    const QString family = QString::fromUtf8(LOG_FONT_FAMILY.data(), static_cast<qsizetype>(LOG_FONT_FAMILY.size()));
    if (QFontDatabase::hasFamily(family)) return QFont(family, LOG_FONT_POINTS);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(LOG_FONT_POINTS);
    return font;
}

LogViewWidget::LogViewWidget(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(log_font());
    setReadOnly(true);
    // The view only grows; an undo history of every progress update would grow with it.
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LogViewWidget::append_line(std::string line) {
    QMetaObject::invokeMethod(
        this, [this, line = std::move(line)] { add_line(line); }, Qt::QueuedConnection);
}

void LogViewWidget::show_progress(std::uint64_t progress_id, std::string line) {
    QMetaObject::invokeMethod(
        this, [this, progress_id, line = std::move(line)] { set_progress(progress_id, line); },
        Qt::QueuedConnection);
}

QSize LogViewWidget::sizeHint() const {
    // Characters are rarely a whole number of pixels wide, and 100 of them add up; each line
    // takes whole pixels. The text area keeps one pixel free beyond the text each way.
    const QFontMetricsF metrics(font());
    const int frame = 2 * frameWidth();
    const int margin = 2 * static_cast<int>(std::ceil(document()->documentMargin()));
    const int text_width = static_cast<int>(std::ceil(VIEW_COLUMNS * metrics.averageCharWidth())) + 1;
    const int text_height = VIEW_LINES * static_cast<int>(std::ceil(metrics.lineSpacing())) + 1;
    return {text_width + frame + margin + verticalScrollBar()->sizeHint().width(), text_height + frame + margin};
}

// Edits go through the document, which ignores the widget's read-only flag: the user can
// never type into the view, yet the program can always write to it.
void LogViewWidget::add_line(const std::string& line) {
    appendPlainText(to_qstring(line));
    scroll_to_end();
}

void LogViewWidget::set_progress(std::uint64_t progress_id, const std::string& line) {
    const auto found = progress_blocks_.find(progress_id);
    if (found == progress_blocks_.end()) {
        appendPlainText(to_qstring(line));
        progress_blocks_.emplace(progress_id, document()->blockCount() - 1);
    } else {
        QTextCursor cursor(document()->findBlockByNumber(found->second));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(to_qstring(line));
    }
    scroll_to_end();
}

void LogViewWidget::scroll_to_end() {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}
