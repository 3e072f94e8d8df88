#pragma once

#include "ui/pos/glyph_button.h"

namespace tillora {

// A choice between two ways of the options column ("Discount", "Voucher"):
// selected, an accent border and a filled check; else a grey border and an
// empty circle.
class OptionToggle : public GlyphButton {
    Q_OBJECT
public:
    OptionToggle(char16_t glyph, const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tillora
