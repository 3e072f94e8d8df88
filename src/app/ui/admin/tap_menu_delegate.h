#pragma once

#include <optional>

#include <QStyledItemDelegate>

namespace tillora {

// The delegate of painted rows or cards that carry a "More" button: a left
// click on the card taps it, one on the button asks for its menu, and a
// double click adds nothing (it is two taps already).
class TapMenuDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void tapped(int row);
    // `button` is the menu button's rectangle in the view's viewport.
    void menuRequested(int row, QRect button);

protected:
    struct HitAreas {
        QRect card;
        QRect menu;  // empty: no menu button
    };
    // Where the item at `index` can be tapped; nothing for one that can't
    // (a placeholder).
    virtual std::optional<HitAreas> hitAreas(const QStyleOptionViewItem& option, const QModelIndex& index) const = 0;
};

}  // namespace tillora
