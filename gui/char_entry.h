#pragma once

#include <QLineEdit>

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
