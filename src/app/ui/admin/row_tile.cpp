/*
 * Makes a plain frame behave like a button by running one callback on a left click or an
 * activating key.
 */
#include "ui/admin/row_tile.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tillora {

RowTile::RowTile(std::function<void()> open, QWidget* parent) : QFrame(parent), open_(std::move(open))
{
    setProperty("tilloraRole", QStringLiteral("listTile"));
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// A press dragged off the tile and released outside does not open it.
void RowTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open_();
    QFrame::mouseReleaseEvent(event);
}

void RowTile::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // Returning without the base call leaves the key accepted, so the parent does not receive
        // it as well.
        open_();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace tillora
