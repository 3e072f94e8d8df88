#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/notice.h"
#include "json/json.h"
#include "state/state.h"
#include "ui/screens/pos_orders_screen/pay_dialog.h"

namespace tillora {

// The register commands that the totals panel's buttons, its order-type
// chips, customer field and edit banner, the keyboard shortcuts and other
// screens share. A plain value made where needed from the container and the
// widget that acts (the owner of its notices, dialogs and pages); every
// command checks afterwards that the widget still exists.
class PosActions {
public:
    PosActions(state::Container& container, QWidget* context);

    // A floating notice in the register's colours, only while the widget is shown.
    void snack(const QString& text, NoticeTone tone) const;

    // The customer picker with the configuration's country code: the
    // customer it attached to the sale, or nothing (walk-in, closed).
    // `requireCustomer` refuses walk-in.
    QCoro::Task<std::optional<Json>> selectCustomer(bool requireCustomer = false) const;
    // The tables and orders pages over the register; done when they close.
    QCoro::Task<> openTables() const;
    QCoro::Task<> openOrders() const;
    // Kicks the drawer of every cashier network printer.
    QCoro::Task<> openDrawer() const;

    // Parks the cart under the customer's name, else "Table" and the table's
    // name, else "Walk-in". Only once it is parked: order type back to
    // takeaway, no table, the notice; true. False (and nothing changed) for
    // an empty cart or a cart that could not be parked.
    QCoro::Task<bool> hold() const;
    // Asks first when the cart has lines.
    QCoro::Task<> clearCart() const;
    // Dine-in asks for a table first; any other type drops the table.
    QCoro::Task<> setOrderType(QString type) const;
    // Leaves edit mode: the register's own cart, takeaway, no table.
    void cancelEdit() const;

    // The checkout's payment: the pay dialog while the order is created,
    // then the payment and its notice. The submission's failure is thrown
    // to the caller; the payment's is told here.
    QCoro::Task<> collectPayment(PendingSubmission submission) const;
    // Records the payment of an order, then prints its receipt once when
    // asked. A failed payment is thrown (and nothing printed).
    QCoro::Task<> payAndPrint(QString orderReference, PaymentResult result) const;

private:
    static QCoro::Task<std::optional<Json>> runSelectCustomer(PosActions self, bool requireCustomer);
    static QCoro::Task<> runOpenTables(PosActions self);
    static QCoro::Task<> runOpenOrders(PosActions self);
    static QCoro::Task<> runOpenDrawer(PosActions self);
    static QCoro::Task<bool> runHold(PosActions self);
    static QCoro::Task<> runClear(PosActions self);
    static QCoro::Task<> runSetOrderType(PosActions self, QString type);
    static QCoro::Task<> runCollectPayment(PosActions self, PendingSubmission submission);
    static QCoro::Task<> runPayAndPrint(PosActions self, QString orderReference, PaymentResult result);

    state::Container* container_;
    state::WeakContainer weak_;
    QPointer<QWidget> context_;
};

}  // namespace tillora
