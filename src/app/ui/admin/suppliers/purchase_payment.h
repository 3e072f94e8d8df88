#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "json/json.h"

namespace tillora::suppliers {

// What the payment dialog holds, as typed.
struct PaymentDraft {
    QString amount;
    QString method = QStringLiteral("cash");
    QString reference;
    QString notes;
    std::optional<QDate> paidAt;
};

// The amount field's start: the amount due at its precision (2 when absent)
// without trailing zeros ("30.5", "40", "7"); "" when the due has no money
// in the purchase's currency.
QString _editableAmount(const Json& due);

// The body of "purchases/<id>/payments", keys in order: amount (whole when
// typed whole), method, and reference, notes and paid_at only when given.
// The amount must have passed paymentAmountProblem.
Json paymentBody(const PaymentDraft& draft);

}  // namespace tillora::suppliers
