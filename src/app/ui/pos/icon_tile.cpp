/*
 * Paints a tile by hand in one pass: ground and border first, then the focus ring, then the glyph
 * and its label as one block centred by height. Selection, press and focus are read afresh in each
 * paint, so the look needs no stored state here.
 */
#include "ui/pos/icon_tile.h"

#include <QPainter>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {
constexpr int kIconSize = 22;
constexpr qreal kRadius = 12;

QFont labelFont(const QFont& base)
{
    return TilloraType::text({.size = 12, .weight = 600}).font(base);
}
}  // namespace

IconTile::IconTile(char16_t glyph, const QString& label, QWidget* parent) : GlyphButton(glyph, label, parent) {}

QSize IconTile::sizeHint() const
{
    return QSize(104, 56);
}

QSize IconTile::minimumSizeHint() const
{
    return QSize(48, 56);
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = isSelected() ? colors::color(colors::ink) : colors::color(colors::white);
    if (isDown())
        ground = isSelected() ? ground.lighter(130) : colors::color(colors::surfaceContainer);
    const QColor ink = isSelected() ? QColor(Qt::white) : colors::color(colors::ink);
    painter.setPen(isSelected() ? Qt::NoPen : QPen(colors::color(colors::outlineVariant), 1));
    painter.setBrush(ground);
    // Half a pixel in on each side, so the 1 px border, centred on its path, fills whole pixels
    // and is not cut at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    if (hasFocus()) {
        painter.setPen(QPen(colors::color(colors::primary), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
    const QFont text = labelFont(font());
    const QFontMetrics metrics(text);
    // With a 15 px text height the block is 22 + 4 + 15 = 41, so in a 56 px tile it starts at (56
    // - 41) / 2 = 7.
    const int contentHeight = kIconSize + 4 + metrics.height();
    const int top = (height() - contentHeight) / 2;
    painter.setPen(ink);
    QFont icon(iconFontFamily());
    icon.setPixelSize(kIconSize);
    painter.setFont(icon);
    painter.drawText(QRect(0, top, width(), kIconSize), Qt::AlignCenter, QString(QChar(glyph())));
    painter.setFont(text);
    painter.drawText(QRect(4, top + kIconSize + 4, width() - 8, metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(label(), Qt::ElideRight, width() - 8));
}

}  // namespace tillora
