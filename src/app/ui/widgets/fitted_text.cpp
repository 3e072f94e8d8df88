/*
 * Draws a line of text at the widget's font, or at a proportionally smaller one when the text is
 * wider than the widget. The fit is worked out at each paint and does not alter the widget's own
 * font, so the text grows back when there is room.
 */
#include "ui/widgets/fitted_text.h"

#include <algorithm>

#include <QPainter>

namespace tillora {

FittedText::FittedText(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Fixes this widget's own direction, which is why paintEvent() asks the parent for the reading
    // side.
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FittedText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void FittedText::setEdge(Qt::Alignment edge)
{
    edge_ = edge;
    update();
}

QSize FittedText::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text_), fontMetrics().height());
}

QSize FittedText::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the widget, leaving paintEvent() to shrink the
    // font.
    return QSize(0, fontMetrics().height());
}

void FittedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QFont fitted = font();
    const int natural = QFontMetrics(fitted).horizontalAdvance(text_);
    if (natural > width() && natural > 0) {
        // pixelSize() is -1 for a font set in points, so each unit is scaled separately. A 20
        // pixel font whose text needs 200 in a width of 150 becomes 15; the floors are 6 pixels
        // and 4 points.
        if (fitted.pixelSize() > 0)
            fitted.setPixelSize(std::max(6, int(fitted.pixelSize() * double(width()) / natural)));
        else
            fitted.setPointSizeF(std::max(4.0, fitted.pointSizeF() * double(width()) / natural));
    }
    painter.setFont(fitted);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setLayoutDirection(Qt::LeftToRight);
    // The text reads left to right; where it stands follows the parent's reading side.
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    // An edge with neither flag counts as the start.
    const bool atStart = edge_.testFlag(Qt::AlignLeading) || !edge_.testFlag(Qt::AlignTrailing);
    // The start is on the right in a right-to-left parent (true == true), and so is the end in a
    // left-to-right one (false == false).
    const Qt::Alignment side = atStart == rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(rect(), int(side | Qt::AlignVCenter), text_);
}

}  // namespace tillora
