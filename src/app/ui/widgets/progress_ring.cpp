/*
 * Draws an open ring whose start angle is driven by an endlessly looping animation, one turn in
 * 900 ms. The animation runs between the show and hide events, so a hidden ring causes no
 * repaints.
 */
#include "ui/widgets/progress_ring.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tillora {

ProgressRing::ProgressRing(QColor color, int diameter, double stroke, QWidget* parent)
    : QWidget(parent), color_(color), diameter_(diameter), stroke_(stroke), spin_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("progress_ring"));
    setFixedSize(diameter, diameter);
    // Clicks on the ring reach the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(900);
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, stroke_);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Half the stroke plus half a pixel keeps the line inside the widget: 1.6 for a stroke of 2.2.
    const double inset = stroke_ / 2 + 0.5;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A three-quarter arc, turning clockwise.
    painter.drawArc(ring, int((90 - angle_) * 16), -270 * 16);
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    spin_->start();
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    spin_->stop();
    QWidget::hideEvent(event);
}

}  // namespace tillora
