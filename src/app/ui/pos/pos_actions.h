#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/notice.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

// The register commands that the totals panel's buttons, its order-type
// chips, customer field and edit banner share (and, with the checkout, the
// keyboard shortcuts and other screens). A plain value made where needed
// from the container and the widget that acts (the owner of its notices and
// dialogs); every command checks afterwards that the widget still exists.
//
// hold, clearCart, cancelEdit and setOrderType change the sale now;
// selectCustomer opens the customer picker; openTables, openOrders and
// openDrawer are the checkout's to fill and do nothing yet; dine-in picks no
// table until the table picker comes with it.
class PosActions {
public:
    PosActions(state::Container& container, QWidget* context);

    // A floating notice in the register's colours, only while the widget is shown.
    void snack(const QString& text, NoticeTone tone) const;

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

    // The customer picker with the configuration's country code; it attaches
    // (or detaches) the customer itself. Answers the attached customer's
    // map, or nothing; read the outcome from the register's state.
    QCoro::Task<std::optional<Json>> selectCustomer(bool requireCustomer = false) const;
    QCoro::Task<> openTables() const;
    QCoro::Task<> openOrders() const;
    QCoro::Task<> openDrawer() const;

private:
    static QCoro::Task<bool> runHold(PosActions self);
    static QCoro::Task<> runClear(PosActions self);
    static QCoro::Task<> runSetOrderType(PosActions self, QString type);
    static QCoro::Task<std::optional<Json>> runSelectCustomer(PosActions self, bool requireCustomer);

    state::Container* container_;
    state::WeakContainer weak_;
    QPointer<QWidget> context_;
};

}  // namespace tillora
