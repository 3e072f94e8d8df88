#include "ui/widgets/tap_target.h"

#include <QMouseEvent>

namespace tillora {

TapTarget::TapTarget(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TapTarget::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TapTarget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tap)
        emit tapped();
}

}  // namespace tillora
