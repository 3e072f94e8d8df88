#pragma once

#include <functional>

#include <QFrame>

#include "json/json.h"

class QPushButton;

namespace tillora::suppliers {

// One purchase of a supplier: its reference (else "#" and its id) and total
// (with the converted sum beneath when in another currency), the receiving
// and payment chips, the facts (expected, created, branch), and the due with
// "Record payment" for a user who may record payments, enabled only when
// the purchase can take one. Parts are named "transaction.<id>…".
class TransactionCard : public QFrame {
    Q_OBJECT
public:
    TransactionCard(const Json& transaction, bool mayRecordPayments, std::function<void()> pay,
                    QWidget* parent = nullptr);

    // Absent without the right to record payments.
    QPushButton* payButton() const { return pay_; }

private:
    QPushButton* pay_ = nullptr;
};

}  // namespace tillora::suppliers
