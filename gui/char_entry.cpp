#include "gui/char_entry.h"

#include <QFontMetricsF>

#include <cmath>

CharEntry::CharEntry(int chars, QSizePolicy::Policy horizontal) : chars_(chars) {
    setSizePolicy(horizontal, QSizePolicy::Fixed);
}

QSize CharEntry::sizeHint() const {
    // QLineEdit's own hint is 17 'x' wide plus its frame and margins: keep the frame and
    // margins, change the room for text.
    QSize hint = QLineEdit::sizeHint();
    hint.rwidth() -= 17 * fontMetrics().horizontalAdvance(QLatin1Char('x'));
    hint.rwidth() += static_cast<int>(std::ceil(chars_ * QFontMetricsF(font()).averageCharWidth()));
    return hint;
}
