#pragma once

#include <vector>

#include <QPointer>
#include <QWidget>

#include "data/local/products_table.h"
#include "state/state.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;

namespace tillora {

class OfflineBanner;
class OfflineOrderPane;
class OfflineProductCard;
class ProductGrid;
class ProgressRing;

// The register while offline with no cached register configuration: the
// till's own products to look up, a simple cart with its total, and the word
// to reconnect before checking out. Nothing is sold from here. From 920 wide
// the products stand beside the 420-wide order pane; narrower, one scrolling
// column holds the products (420 high) above the order pane.
class OfflineRegister : public QWidget {
    Q_OBJECT
public:
    enum class MenuView { loading, failed, noCatalog, noMatch, products };

    explicit OfflineRegister(state::Container& container, QWidget* parent = nullptr);

    OfflineBanner* banner() const { return banner_; }
    QLineEdit* searchField() const { return search_; }
    OfflineOrderPane* orderPane() const { return pane_; }
    bool isWide() const { return wide_; }
    MenuView menuView() const { return menuView_; }
    // The empty state's title, the no-match text or the failure, as shown.
    QString menuMessage() const;
    QString menuDetail() const;
    // The product cards made so far, in the grid's order (the grid makes
    // them as their rows come into view).
    std::vector<OfflineProductCard*> cards() const;
    ProductGrid* grid() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    void showProducts();
    void layOutGrid();
    void showVisibleRows();
    void retranslate();

    state::Container& container_;
    state::Subscription products_;
    QString query_;
    bool wide_ = false;
    bool arranged_ = false;
    MenuView menuView_ = MenuView::loading;
    OfflineBanner* banner_;
    QWidget* body_;
    QWidget* menu_;
    QLineEdit* search_;
    QStackedWidget* menuPages_;
    ProgressRing* ring_;
    QWidget* messagePage_;
    QLabel* message_;
    QLabel* detail_;
    QScrollArea* gridArea_;
    QPointer<ProductGrid> grid_;
    std::vector<Product> shown_;
    OfflineOrderPane* pane_;
    QWidget* rule_;
    QScrollArea* narrowScroll_;
};

}  // namespace tillora
