#pragma once

#include "ui/pos/glyph_button.h"

namespace tillora {

// A tile with an icon above a one-line label: the register's order-type
// chips and quick actions. A selected tile is filled dark with white
// content; the label is cut with an ellipsis when it does not fit.
class IconTile : public GlyphButton {
    Q_OBJECT
public:
    IconTile(char16_t glyph, const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tillora
