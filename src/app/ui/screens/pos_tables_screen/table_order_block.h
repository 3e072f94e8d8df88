#pragma once

#include <QFrame>
#include <QStringList>

#include "json/json.h"

class QPushButton;

namespace tillora {

namespace tables {

// The order may be paid from the table: not paid yet, and closing it is
// its next step.
bool isPayable(const Json& order);
// The kitchen has it (confirmed, preparing or ready), so it can be served.
bool isServeable(const Json& order);
// `products.names` split at ",", trimmed, blanks dropped.
QStringList itemNames(const Json& order);
// How many names the block lists before the "more" line.
inline constexpr int kShownItemNames = 6;

}  // namespace tables

// The open order of a table, in a tinted box: number and status, customer,
// time and item count, the item names (six, then "+N more"), the total with
// the payment state and what remains of a part-paid order. Under the box:
// "Pay" when it is payable, "Mark Served" when it is serveable, else a line
// saying that nothing can be done.
class TableOrderBlock : public QWidget {
    Q_OBJECT
public:
    explicit TableOrderBlock(const Json& order, QWidget* parent = nullptr);

    // nullptr when not offered.
    QPushButton* payButton() const { return pay_; }
    QPushButton* serveButton() const { return serve_; }
    // The item lines as shown, the "more" line included.
    QStringList shownItems() const { return shownItems_; }
    void setBusy(bool busy);

signals:
    void payRequested();
    void serveRequested();

private:
    QFrame* buildBox(const Json& order);

    QPushButton* pay_ = nullptr;
    QPushButton* serve_ = nullptr;
    QStringList shownItems_;
};

}  // namespace tillora
