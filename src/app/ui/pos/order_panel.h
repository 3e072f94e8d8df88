#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QWidget>

#include "data/pos/pos_state.h"
#include "json/json.h"
#include "state/state.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tillora {

class CartLineRow;
class CustomerField;
class IconTile;

// The order's details inside the totals panel: the heading, the edit banner
// while an order is edited, the order-type chips, the table card for a
// dine-in order with a table, the waiter picker beside the customer field,
// and the cart's lines (or the empty state). Line rows are kept by line id
// and drawn again from each new cart.
class OrderPanel : public QWidget {
    Q_OBJECT
public:
    explicit OrderPanel(state::Container& container, QWidget* parent = nullptr);

    void showState(const PosState& state);

    // The rows in cart order.
    std::vector<CartLineRow*> rows() const;
    CartLineRow* row(const QString& lineId) const;
    std::vector<IconTile*> orderTypeChips() const { return chips_; }
    QWidget* editBanner() const { return banner_; }
    QLabel* editText() const { return bannerText_; }
    QPushButton* cancelEditButton() const { return cancelEdit_; }
    QWidget* tableCard() const { return tableCard_; }
    QLabel* tableName() const { return tableName_; }
    QLabel* tablePlace() const { return tablePlace_; }
    QToolButton* removeTableButton() const { return removeTable_; }
    QComboBox* waiterPicker() const { return waiters_; }
    CustomerField* customerField() const { return customer_; }
    QWidget* emptyState() const { return empty_; }

signals:
    // A line was added that the panel had not shown before.
    void lineAdded(QWidget* row);

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    void syncChips();
    void syncTable();
    void syncLines();
    void retranslate();

    state::Container& container_;
    state::Subscription orderType_;
    state::Subscription table_;
    std::optional<PosState> state_;
    QLabel* heading_;
    QWidget* banner_;
    QLabel* bannerText_;
    QPushButton* cancelEdit_;
    QLabel* typeLabel_;
    QHBoxLayout* chipRow_;
    std::vector<IconTile*> chips_;
    std::vector<QString> chipValues_;
    QWidget* tableCard_;
    QLabel* tableName_;
    QLabel* tablePlace_;
    QToolButton* removeTable_;
    QComboBox* waiters_;
    Json waiterList_;
    CustomerField* customer_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    QWidget* linesBox_;
    QVBoxLayout* lines_;
    std::map<QString, CartLineRow*> rowsById_;
    std::vector<QString> order_;
    std::vector<QFrame*> dividers_;
    bool seenLines_ = false;
};

}  // namespace tillora
