#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

// Controls whose natural size is measured in the font they use, so that a larger or wider
// font (a CJK one, large text) widens them rather than cutting their text.

// A single-line entry whose natural width holds `chars` average characters of its font.
// `horizontal`: Fixed keeps it at that width; MinimumExpanding lets a layout widen it, never
// narrow it.
class CharEntry final : public QLineEdit {
public:
    explicit CharEntry(int chars, QSizePolicy::Policy horizontal = QSizePolicy::Fixed);

    QSize sizeHint() const override;

private:
    int chars_;
};

// A multi-line box with room for `chars` average characters by `lines` lines of its font,
// widened and heightened by a layout, never made smaller. Tab leaves it.
class CharTextBox final : public QPlainTextEdit {
public:
    CharTextBox(int chars, int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int chars_;
    int lines_;
};

// A drop-down list whose text field holds its widest item. (QComboBox's own hint keeps the
// style's room for the arrow unscaled, so a large font loses the end of the text under it.)
class ItemsCombo final : public QComboBox {
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
