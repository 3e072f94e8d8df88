#pragma once

#include <QFont>
#include <QRect>
#include <QRgb>
#include <QString>

class QPainter;

namespace tillora {

// Helpers for rows and cards painted by a delegate rather than built of
// widgets (lists of thousands).

// A glyph of the icon font centred in `box`, `size` pixels high.
void paintGlyph(QPainter* painter, const QRect& box, char16_t glyph, double size, QRgb color);

// Text in `box`, one line, cut with an ellipsis, at the start edge of the
// layout direction; `textDirection` sets how the text itself runs (a SKU
// reads left to right in Arabic too).
void paintLine(QPainter* painter, const QRect& box, const QString& text, const QFont& font, QRgb color,
               Qt::LayoutDirection layout, Qt::LayoutDirection textDirection);

}  // namespace tillora
