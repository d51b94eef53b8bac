#include "gui/measured_controls.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace {
int ceil_px(double px) { return static_cast<int>(std::ceil(px)); }
}  // namespace

CharEntry::CharEntry(int chars, QSizePolicy::Policy horizontal) : chars_(chars) {
    setSizePolicy(horizontal, QSizePolicy::Fixed);
}

QSize CharEntry::sizeHint() const {
    // QLineEdit's own hint is 17 'x' wide plus its frame and margins: keep the frame and
    // margins, change the room for text.
    QSize hint = QLineEdit::sizeHint();
    hint.rwidth() -= 17 * fontMetrics().horizontalAdvance(QLatin1Char('x'));
    hint.rwidth() += ceil_px(chars_ * QFontMetricsF(font()).averageCharWidth());
    return hint;
}

CharTextBox::CharTextBox(int chars, int lines) : chars_(chars), lines_(lines) {
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setTabChangesFocus(true);
}

QSize CharTextBox::sizeHint() const {
    const QFontMetricsF metrics(font());
    const int frame = 2 * frameWidth();
    const int margin = ceil_px(document()->documentMargin());
    // The text starts below the document's margin and is cut at the box's lower edge: the
    // margin counts once in the height, so that no part of a further line shows.
    return {ceil_px(chars_ * metrics.averageCharWidth()) + frame + 2 * margin,
            lines_ * ceil_px(metrics.lineSpacing()) + frame + margin};
}

QSize ItemsCombo::sizeHint() const {
    QSize hint = QComboBox::sizeHint();
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), hint);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)));
    // The label is drawn a pixel inside the field on either side.
    hint.rwidth() += std::max(0, widest + 2 - field.width());
    return hint;
}
