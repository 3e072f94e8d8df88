/*
 * Turns mouse and key events into tapped. A press notes in pressed_ whether it was the left
 * button, and the release uses that note up.
 */
#include "ui/widgets/tap_target.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tillora {

TapTarget::TapTarget(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TapTarget::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    // Accepting keeps the press from passing on to the parent widget.
    event->accept();
}

void TapTarget::mouseReleaseEvent(QMouseEvent* event)
{
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared on any release, so a press counts for one tap at most.
    pressed_ = false;
    event->accept();
    if (tap)
        emit tapped();
}

void TapTarget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        event->accept();
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tillora
