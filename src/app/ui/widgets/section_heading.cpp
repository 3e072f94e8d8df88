/*
 * Paints an icon, a title and a thin line over the remaining width, mirrored by hand for
 * right-to-left layouts. The title is the button's own text, set by the owner, and the active flag
 * affects nothing but the colours.
 */
#include "ui/widgets/section_heading.h"

#include <QPainter>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {
constexpr int kIcon = 20;
constexpr int kGap = 8;
}  // namespace

SectionHeading::SectionHeading(char16_t glyph, QWidget* parent) : QAbstractButton(parent), glyph_(glyph)
{
    setCursor(Qt::PointingHandCursor);
    setFont(TilloraType::text({.size = 15, .weight = 700}).font());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SectionHeading::setActive(bool active)
{
    active_ = active;
    update();
}

QSize SectionHeading::sizeHint() const
{
    // The last 24 leave the gap of 10 and at least 14 of line after the title.
    return {kIcon + kGap + fontMetrics().horizontalAdvance(text()) + 24, 36};
}

void SectionHeading::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor iconColor = colors::color(active_ ? colors::primary : colors::hint);
    const QColor titleColor = colors::color(active_ ? colors::primary : colors::ink);
    const int iconX = rtl ? width() - kIcon : 0;
    glyphIcon(glyph_, iconColor).paint(&painter, QRect(iconX, (height() - kIcon) / 2, kIcon, kIcon));
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // With width 300 and a title 100 wide, right-to-left puts the icon at 280, the title at 172
    // and the line from 0 to 162.
    const int textX = rtl ? iconX - kGap - textWidth : kIcon + kGap;
    painter.setPen(titleColor);
    painter.setFont(font());
    // The rectangle is already in its final place, so the alignment must not be mirrored.
    painter.drawText(QRect(textX, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft, text());
    painter.setPen(QPen(colors::color(colors::outlineVariant), 1));
    const int y = height() / 2;
    if (rtl)
        painter.drawLine(QPoint(0, y), QPoint(std::max(0, textX - 10), y));
    else
        painter.drawLine(QPoint(textX + textWidth + 10, y), QPoint(width(), y));
}

}  // namespace tillora
