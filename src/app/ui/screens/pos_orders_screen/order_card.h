#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/notice.h"
#include "json/json.h"
#include "state/state.h"

class QMenu;
class QPushButton;
class QToolButton;

namespace tillora {

class OrderShell;

// One server order of the orders screen: reference, number, type, status,
// payment status, customer, table, when, total, and the actions on it (view,
// print, mark served, move to the next status, pay, edit, cancel, refund).
// Each action goes through the register controller or the register's pay
// command; those that change the order load the three order lists again and
// say how it went. While one runs the card takes no other. A card that has
// left the screen meanwhile touches nothing more.
class OrderCard : public QWidget {
    Q_OBJECT
public:
    // `leaveAfterEdit` brings the cashier to the register once an order is
    // loaded there for editing (closes the orders screen, or turns the shell
    // to the register page).
    OrderCard(state::Container& container, Json order, std::function<void()> leaveAfterEdit, QWidget* parent = nullptr);

    const Json& order() const { return order_; }
    bool isBusy() const { return busy_; }

    OrderShell* shell() const { return shell_; }
    QToolButton* viewButton() const { return view_; }
    QToolButton* printButton() const { return print_; }
    // nullptr when the order offers none of its entries.
    QToolButton* moreButton() const { return more_; }
    QMenu* moreMenu() const { return menu_; }
    // nullptr when not shown for this order.
    QPushButton* markServedButton() const { return markServed_; }
    QPushButton* payButton() const { return pay_; }
    QPushButton* statusButton() const { return status_; }
    // The menu's entries as shown ("Edit", "Cancel", "Refund").
    QStringList menuEntries() const;
    // The subtitle line as given (before it is cut to fit).
    QString subtitleText() const { return subtitle_; }

    // The actions, as the controls run them.
    static QCoro::Task<> viewDetails(QPointer<OrderCard> self);
    static QCoro::Task<> payDialog(QPointer<OrderCard> self);
    static QCoro::Task<> print(QPointer<OrderCard> self);
    static QCoro::Task<> markServed(QPointer<OrderCard> self);
    static QCoro::Task<> updateStatus(QPointer<OrderCard> self);
    static QCoro::Task<> editOrder(QPointer<OrderCard> self);
    static QCoro::Task<> reasonDialog(QPointer<OrderCard> self, QString reasonType);

private:
    using Action = std::function<QCoro::Task<>()>;
    // Runs an action that changes the order: busy meanwhile, then the three
    // lists reloaded and `successText`, or the failure in red.
    static QCoro::Task<> wrap(QPointer<OrderCard> self, Action action, QString successText);
    void run(QCoro::Task<> task, const char* what);
    void setBusy(bool busy);
    void snack(const QString& text, NoticeTone tone) const;
    void reloadLists() const;
    QWidget* buildDetails();
    QWidget* buildActionRow();

    state::Container* container_;
    Json order_;
    std::function<void()> leaveAfterEdit_;
    bool busy_ = false;
    QString subtitle_;
    OrderShell* shell_ = nullptr;
    QWidget* actionRow_ = nullptr;
    QToolButton* view_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* more_ = nullptr;
    QMenu* menu_ = nullptr;
    QPushButton* markServed_ = nullptr;
    QPushButton* pay_ = nullptr;
    QPushButton* status_ = nullptr;
};

}  // namespace tillora
