/*
 * Draws one glyph or one shortened line straight onto the caller's painter. Both functions leave
 * their font and pen set on it, so a caller that needs the earlier ones has to save and restore
 * them.
 */
#include "ui/widgets/painted_text.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

#include "ui/widgets/material_icon.h"

namespace tillora {

void paintGlyph(QPainter* painter, const QRect& box, char16_t glyph, double size, QRgb color)
{
    QFont font(iconFontFamily());
    // A pixel size must be above zero: 17.6 becomes 18 and 0.3 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    painter->setFont(font);
    painter->setPen(QColor::fromRgba(color));
    painter->drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
}

void paintLine(QPainter* painter, const QRect& box, const QString& text, const QFont& font, QRgb color,
               Qt::LayoutDirection layout, Qt::LayoutDirection textDirection)
{
    painter->setFont(font);
    painter->setPen(QColor::fromRgba(color));
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, box.width());
    // AlignAbsolute stops Qt from swapping left and right by the text's own direction.
    QTextOption option((layout == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
                       | Qt::AlignVCenter);
    option.setTextDirection(textDirection);
    option.setWrapMode(QTextOption::NoWrap);
    painter->drawText(box, shown, option);
}

}  // namespace tillora
