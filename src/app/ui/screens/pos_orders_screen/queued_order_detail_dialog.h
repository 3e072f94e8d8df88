#pragma once

#include <vector>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "data/local/order_items_table.h"
#include "data/local/orders_table.h"
#include "data/pos/offline_register.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QStackedWidget;

namespace tillora {

// A stored sale that waits to be pushed, in full: reference (when the title
// is its order number), type, customer, "Queued · will sync", its lines with
// their money, subtotal, tax and total. A progress ring until its lines are
// read (for good when they can't be); a tap beside it closes it.
class QueuedOrderDetailDialog : public Overlay<bool> {
    Q_OBJECT
public:
    QueuedOrderDetailDialog(state::Container& container, OrderRow order, OfflineRegisterSettings settings,
                            QWidget* parent = nullptr);

    bool isLoaded() const;
    // Label and value of each row as shown, in order (dividers and the
    // "Items" heading left out).
    std::vector<std::pair<QString, QString>> rows() const;

    QSize sizeHint() const override;

private:
    static QCoro::Task<> readLines(QPointer<QueuedOrderDetailDialog> self);
    void showLines(const std::vector<OrderItemRow>& items);

    state::Container* container_;
    OrderRow order_;
    OfflineRegisterSettings settings_;
    QStackedWidget* stack_;
};

}  // namespace tillora
