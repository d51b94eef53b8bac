#include "gui/main_window.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "gui/log_view_widget.h"
#include "gui/start_button.h"

namespace {

constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 600;
constexpr int FRAME_MARGIN = 10;
constexpr int CELL_SPACING = 5;
constexpr int BUTTON_SPACING_X = 10;
constexpr int BUTTON_SPACING_Y = 5;
constexpr int LOG_SPACING = 10;
constexpr int USER_ID_CHARS = 30;
constexpr int MAX_PAGES_CHARS = 10;

// A single-line entry whose natural width holds `chars` average characters of its font.
class CharEntry final : public QLineEdit {
public:
    explicit CharEntry(int chars) : chars_(chars) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    QSize sizeHint() const override {
        // QLineEdit's own hint is 17 'x' wide plus its frame and margins: keep the frame and
        // margins, change the room for text.
        QSize hint = QLineEdit::sizeHint();
        hint.rwidth() -= 17 * fontMetrics().horizontalAdvance(QLatin1Char('x'));
        hint.rwidth() += static_cast<int>(std::ceil(chars_ * QFontMetricsF(font()).averageCharWidth()));
        return hint;
    }

private:
    int chars_;
};

// One grid cell: `widget` with `x` pixels of spacing left and right and `y` above and below.
QLayout* cell(QWidget* widget, int x, int y, Qt::Alignment alignment) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(x, y, x, y);
    layout->setSpacing(0);
    layout->addWidget(widget, 0, alignment);
    return layout;
}

}  // namespace

MainWindow::MainWindow()
    : input_frame_(new QFrame),
      user_id_entry_(new CharEntry(USER_ID_CHARS)),
      max_pages_entry_(new CharEntry(MAX_PAGES_CHARS)),
      start_btn_(new QPushButton(QStringLiteral("开始下载"))),
      log_text_(new LogViewWidget) {
    setWindowTitle(QStringLiteral("快手视频下载工具（Pelmo）"));
    resize(WINDOW_WIDTH, WINDOW_HEIGHT);

    auto* grid = new QGridLayout(input_frame_);
    grid->setContentsMargins(FRAME_MARGIN, FRAME_MARGIN, FRAME_MARGIN, FRAME_MARGIN);
    grid->setSpacing(0);
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    grid->addLayout(cell(new QLabel(QStringLiteral("用户ID：")), CELL_SPACING, CELL_SPACING, left), 0, 0);
    grid->addLayout(cell(user_id_entry_, CELL_SPACING, CELL_SPACING, left), 0, 1);
    grid->addLayout(cell(new QLabel(QStringLiteral("最大页数（留空=全部）：")), CELL_SPACING, CELL_SPACING, left), 0, 2);
    grid->addLayout(cell(max_pages_entry_, CELL_SPACING, CELL_SPACING, left), 0, 3);
    grid->addLayout(cell(start_btn_, BUTTON_SPACING_X, BUTTON_SPACING_Y, Qt::AlignCenter), 0, 4);
    // The row keeps its natural width at the left edge; extra width goes to this filler.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);
    input_frame_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* log_area = new QVBoxLayout;
    log_area->setContentsMargins(LOG_SPACING, LOG_SPACING, LOG_SPACING, LOG_SPACING);
    log_area->addWidget(log_text_);

    auto* root_layout = new QVBoxLayout(this);
    root_layout->setContentsMargins(0, 0, 0, 0);
    root_layout->setSpacing(0);
    root_layout->addWidget(input_frame_);
    root_layout->addLayout(log_area, 1);

    user_id_entry_->setFocus();

    connect(start_btn_, &QPushButton::clicked, this,
            [this] { start_download_btn_click(*user_id_entry_, *max_pages_entry_, log_text_); });
}
