/*
 * Paints a filled circle, as a widget of its own or through paintDot on a painter that another
 * widget already has open.
 */
#include "ui/widgets/tilo_dot.h"

#include <QPainter>

namespace tillora {

TiloDot::TiloDot(const QColor& color, int size, QWidget* parent) : QWidget(parent), color_(color), size_(size)
{
    setFixedSize(size, size);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TiloDot::paintDot(QPainter& painter, const QPointF& topLeft, const QColor& color, double size)
{
    // The caller's pen, brush and render hints come back on restore, so it can go on drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(topLeft, QSizeF(size, size)));
    painter.restore();
}

void TiloDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintDot(painter, QPointF(0, 0), color_, size_);
}

}  // namespace tillora
