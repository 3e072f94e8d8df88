/*
 * Turns a left-button drag that begins at the top of the scroll area into one pulled() signal. An
 * application-wide event filter drives a small state machine: a press arms it, a long enough move
 * fires it once, and the release disarms it.
 */
#include "ui/screens/pos_orders_screen/pull_scroll.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <utility>

namespace tillora {

PullScroll::PullScroll(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Presses on the cards inside reach the viewport's filter first too.
    qApp->installEventFilter(this);
}

bool PullScroll::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QScrollArea::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    // The filter also sees mouse events of unrelated widgets, so whatever falls outside this
    // viewport passes through untouched.
    if (!target || !isVisible() || !(target == viewport() || viewport()->isAncestorOf(target)))
        return QScrollArea::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Global coordinates stay comparable when press and move reach different child widgets.
    const int y = int(mouse->globalPosition().y());
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        tracking_ = pullEnabled_ && verticalScrollBar()->value() == verticalScrollBar()->minimum();
        fired_ = false;
        startY_ = y;
    } else if (type == QEvent::MouseMove && tracking_ && !fired_ && (mouse->buttons() & Qt::LeftButton)) {
        // After a press at y 200, a move to 263 does nothing and 264 fires.
        if (y - startY_ >= kPullDistance) {
            fired_ = true;
            emit pulled();
        }
    } else if (type == QEvent::MouseButtonRelease) {
        tracking_ = false;
        // The release that ends a pull is not also a tap on what lies under it.
        if (std::exchange(fired_, false))
            return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace tillora
