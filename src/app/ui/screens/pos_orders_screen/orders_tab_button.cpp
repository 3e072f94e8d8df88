/*
 * Paints a tab by hand: the label, a count badge when the count is above zero, and a line along
 * the bottom for the selected or focused state. sizeHint() has to leave room for what paintEvent()
 * draws, so a change to paddings or badge size concerns both.
 */
#include "ui/screens/pos_orders_screen/orders_tab_button.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

namespace {

constexpr QRgb kAmber = 0xFFF5A800;
constexpr int kPadding = 16;
constexpr int kBadgeGap = 6;
constexpr int kBadgeHeight = 18;

}  // namespace

OrdersTabButton::OrdersTabButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    TilloraType::brand(14, {.color = colors::color(colors::muted), .weight = 600}).applyTo(this);
}

void OrdersTabButton::setCount(qint64 count)
{
    if (count == count_)
        return;
    count_ = count;
    // The badge is part of the width, so a new count needs a new layout as well as a repaint.
    updateGeometry();
    update();
}

QString OrdersTabButton::badgeText() const
{
    return count_ > 0 ? QString::number(count_) : QString();
}

QSize OrdersTabButton::sizeHint() const
{
    int width = kPadding * 2 + fontMetrics().horizontalAdvance(text());
    if (count_ > 0) {
        QFont small = font();
        small.setPixelSize(11);
        // The minimum equals the badge height, so a short number gets a circle. Digits 7 px wide
        // give max(18, 17) = 18, and digits 21 px wide give 31.
        width += kBadgeGap + std::max(kBadgeHeight, QFontMetrics(small).horizontalAdvance(badgeText()) + 10);
    }
    return {width, 44};
}

void OrdersTabButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QColor ink = colors::color(isChecked() ? colors::primary : colors::muted);
    const int textWidth = fontMetrics().horizontalAdvance(text());
    int x = kPadding;
    // `x` counts from the leading edge and is mirrored for right-to-left. In a 116 px tab a 60 px
    // label starts at 16, or at 116 - 16 - 60 = 40 when mirrored.
    QRect textRect(rtl ? width() - x - textWidth : x, 0, textWidth, height() - 2);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignCenter, text());
    if (count_ > 0) {
        QFont small = font();
        small.setPixelSize(11);
        small.setWeight(QFont::Bold);
        const QString digits = badgeText();
        const int badgeWidth = std::max(kBadgeHeight, QFontMetrics(small).horizontalAdvance(digits) + 10);
        x += textWidth + kBadgeGap;
        // Centred in the height above the 2 px line: at 44 px the top is 26 / 2 - 1 = 12.
        const QRectF badge(rtl ? width() - x - badgeWidth : x, (height() - kBadgeHeight) / 2.0 - 1, badgeWidth,
                           kBadgeHeight);
        QPainterPath pill;
        pill.addRoundedRect(badge, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
        painter.fillPath(pill, colors::color(kAmber));
        painter.setPen(colors::color(colors::ink));
        painter.setFont(small);
        painter.drawText(badge, Qt::AlignCenter, digits);
    }
    if (isChecked())
        painter.fillRect(QRect(0, height() - 2, width(), 2), colors::color(colors::primary));
    // Drawn after the selected line and in the same place, so the focus colour wins on a tab that
    // is both.
    if (hasFocus())
        painter.fillRect(QRect(0, height() - 2, width(), 2), colors::color(colors::inversePrimary));
}

}  // namespace tillora
