/*
 * Draws one line of text and works out the cut afresh from the current width at each paint, so a
 * resize needs no stored result.
 */
#include "ui/widgets/elided_label.h"

#include <QFontMetrics>
#include <QPainter>

namespace tillora {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text_, Qt::ElideRight, width());
}

QSize ElidedLabel::sizeHint() const
{
    // The spare pixel keeps rounding from cutting a label that got its full width: an advance of
    // 100 asks for 101.
    return {fontMetrics().horizontalAdvance(text_) + 1, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis alone, so a layout can shrink the label far below its text.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 1, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    painter.drawText(rect(), int(start | Qt::AlignVCenter | Qt::TextSingleLine), shownText());
}

}  // namespace tillora
