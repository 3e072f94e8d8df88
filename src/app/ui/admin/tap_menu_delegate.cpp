/*
 * Turns left-button releases inside an item's card into tap or menu signals and hands events it
 * does not consume to QStyledItemDelegate.
 */
#include "ui/admin/tap_menu_delegate.h"

#include <QMouseEvent>

namespace tillora {

bool TapMenuDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint where = mouse->position().toPoint();
        const std::optional<HitAreas> at = hitAreas(option, index);
        if (at && mouse->button() == Qt::LeftButton && at->card.contains(where)) {
            // The menu rectangle counts only within the card. An empty one contains no point, so
            // the whole card then taps.
            if (at->menu.contains(where))
                emit menuRequested(index.row(), at->menu);
            else
                emit tapped(index.row());
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace tillora
