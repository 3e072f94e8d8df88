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

// The methods offered, in order: the English label and the code sent.
struct PaymentMethod {
    const char* label;
    const char* code;
};
inline constexpr PaymentMethod kPaymentMethods[] = {
    {"Cash", "cash"}, {"Card", "card"}, {"Bank transfer", "bank_transfer"}, {"Cheque", "cheque"}, {"Other", "other"},
};

// The amount field's start: the amount due at its precision (2 when absent)
// without trailing zeros ("30.5", "40", "7"); "" when the due has no money
// in the purchase's currency.
QString _editableAmount(const Json& due);

// Why `amount` (as typed) can't be paid against `due`, as an English source
// text: "Enter a valid amount" or "More than the amount due"; nothing when
// it can. A due of 0 or less sets no upper bound.
std::optional<QString> paymentAmountProblem(const QString& amount, const Json& due);

// The body of "purchases/<id>/payments", keys in order: amount (whole when
// typed whole), method, and reference, notes and paid_at only when given.
// The amount must have passed paymentAmountProblem.
Json paymentBody(const PaymentDraft& draft);

}  // namespace tillora::suppliers
