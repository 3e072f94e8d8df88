#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

class Breadcrumb;
class CategoryButton;
class ProductGrid;
class ProductTile;

// The register's menu: a search field, the open folder chain, and the menu
// area with the folders and products of the open folder (or the products
// that match the search). A tapped product goes into the cart through the
// controller, through the modifier picker when it has options. The search
// and the open folders are kept while the panel lives, and nowhere else.
class MenuPanel : public QWidget {
    Q_OBJECT
public:
    explicit MenuPanel(state::Container& container, QWidget* parent = nullptr);

    // The search, trimmed and lower-cased; not empty while searching.
    const QString& query() const { return query_; }
    // The open folders, root first.
    const std::vector<Json>& path() const { return path_; }

    void openFolder(Json category);
    // One level up; nothing at the top.
    void goUp();
    void goHome();
    // Keeps the first `length` folders.
    void jumpTo(int length);
    // The end of a sideways drag over the menu area at `velocity` pixels a
    // second (rightwards positive): going up one level when it is fast enough
    // and moves in the reading direction.
    void endSidewaysDrag(double velocity);

    // A product tap: the gate for a new sale, the modifier picker when the
    // product has options, then the line. Awaited by tests.
    QCoro::Task<> addProduct(Json product);

    QLineEdit* searchField() const { return search_; }
    Breadcrumb* breadcrumb() const { return breadcrumb_; }
    QScrollArea* menuArea() const { return area_; }
    // The centred text of the menu area (loading failure, no match, nothing
    // here); empty while it shows the grid or loads.
    QString message() const;
    bool isMenuLoading() const;
    std::vector<CategoryButton*> categoryButtons() const;
    // The product grid shown now; null while none is.
    ProductGrid* grid() const { return grid_; }
    // The tiles made so far (those scrolled into view).
    std::vector<ProductTile*> builtTiles() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct DragSample {
        qint64 at;
        double x;
    };

    static QCoro::Task<> runAddProduct(QPointer<MenuPanel> self, Json product);
    void redraw();
    void showMessage(const QString& text);
    void layOutGrid();
    void showVisibleRows();
    void setPath(std::vector<Json> path);
    void watchGestures(QWidget* widget);
    void applicationStateChanged(Qt::ApplicationState state);

    state::Container& container_;
    state::Subscription menuSubscription_;
    QString query_;
    std::vector<Json> path_;
    QLineEdit* search_;
    Breadcrumb* breadcrumb_;
    QScrollArea* area_;
    QWidget* content_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* spinner_ = nullptr;
    ProductGrid* grid_ = nullptr;
    std::vector<CategoryButton*> categories_;
    Qt::ApplicationState appState_;
    // The sideways drag under way over the menu area.
    bool dragging_ = false;
    bool sideways_ = false;
    QPointF pressedAt_;
    std::vector<DragSample> samples_;
};

}  // namespace tillora
