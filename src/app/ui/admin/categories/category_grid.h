#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QListView>

#include "data/admin/category_tree.h"
#include "ui/admin/tap_menu_delegate.h"

namespace tillora {

// Where the cards go for a width and a text size: tiles at most 260 wide,
// 10 apart, 132 high at the normal text size (14 px) and growing with it up
// to 22 px.
struct CategoryGridGeometry {
    int columns = 1;
    QSize cell;  // a tile with half the gap on each side
    QSize tile;
    double scale = 1.0;  // the text size over the normal one, held in 1…22/14
};
CategoryGridGeometry _grid(int width, double textPixelSize);

// The cards of the search, or grey placeholder tiles while the list loads.
class CategoryGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kCategoryRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // The cards stay owned by the caller until the next call.
    void setCards(std::vector<const Category*> cards);
    void setPlaceholders(int count);

    bool isPlaceholder() const { return placeholders_ > 0; }
    const Category* card(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<const Category*> cards_;
    int placeholders_ = 0;
};

// Paints one card: the icon square and the menu button on top, the name,
// the English name, and the parent and subcategory facts at the bottom.
class CategoryCardDelegate : public TapMenuDelegate {
    Q_OBJECT
public:
    using TapMenuDelegate::TapMenuDelegate;

    void setGeometry(const CategoryGridGeometry& geometry) { geometry_ = geometry; }
    // The menu button stands on every card when either action is allowed.
    void setHasMenu(bool hasMenu) { hasMenu_ = hasMenu; }
    bool hasMenu() const { return hasMenu_; }

    // The parts of a card in the cell `cell`, for painting and for clicks.
    struct Parts {
        QRect card, icon, menu, name, english, parent, count;
    };
    Parts parts(const QRect& cell, Qt::LayoutDirection direction, const Category* card) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    std::optional<HitAreas> hitAreas(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CategoryGridGeometry geometry_;
    bool hasMenu_ = false;
};

// The grid itself: a list view in icon mode whose cells follow the width and
// the text size.
class CategoryGridView : public QListView {
    Q_OBJECT
public:
    explicit CategoryGridView(QWidget* parent = nullptr);

    CategoryGridModel* cards() const { return model_; }
    CategoryCardDelegate* cardDelegate() const { return delegate_; }
    const CategoryGridGeometry& geometry() const { return geometry_; }
    // Where a card's parts are in the viewport (for clicks).
    CategoryCardDelegate::Parts partsOf(int row) const;

    void relayout();

protected:
    // Enter or Space taps the current card.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int layoutWidth() const;

    CategoryGridModel* model_;
    CategoryCardDelegate* delegate_;
    CategoryGridGeometry geometry_;
};

}  // namespace tillora
