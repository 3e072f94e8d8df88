#pragma once

#include <vector>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/local/order_items_table.h"
#include "data/local/orders_table.h"
#include "data/pos/offline_register.h"
#include "state/state.h"

class QLabel;
class QToolButton;

namespace tillora {

class ActionButton;
class ElidedLabel;
class OrderShell;

// A sale stored on this till that waits to be pushed: its title, "Queued",
// type, customer and time, its lines once read, its total; "View" opens its
// detail, "Print" prints its receipt from the local rows.
class QueuedOrderCard : public QWidget {
    Q_OBJECT
public:
    QueuedOrderCard(state::Container& container, OrderRow order, OfflineRegisterSettings settings,
                    QWidget* parent = nullptr);

    const OrderRow& order() const { return order_; }
    bool isBusy() const { return busy_; }
    OrderShell* shell() const { return shell_; }
    QToolButton* viewButton() const { return view_; }
    ActionButton* printButton() const { return print_; }
    QString titleText() const;
    // The lines as summarised (empty until read, or when they can't be).
    QString linesText() const;

    static QCoro::Task<> print(QPointer<QueuedOrderCard> self);
    static QCoro::Task<> viewDetails(QPointer<QueuedOrderCard> self);

private:
    static QCoro::Task<> readLines(QPointer<QueuedOrderCard> self);
    void setBusy(bool busy);

    state::Container* container_;
    OrderRow order_;
    OfflineRegisterSettings settings_;
    bool busy_ = false;
    OrderShell* shell_ = nullptr;
    QLabel* title_ = nullptr;
    ElidedLabel* lines_ = nullptr;
    QToolButton* view_ = nullptr;
    ActionButton* print_ = nullptr;
};

}  // namespace tillora
