#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "json/json.h"

namespace tillora::expenses {

// What the expense form holds, as typed and chosen.
struct ExpenseDraft {
    QString amount;
    QString tax;
    QString paidAmount;  // used only for "partially_paid"
    QString reference;
    QString notes;
    std::optional<QString> category;
    std::optional<QString> supplier;
    std::optional<QString> branch;
    std::optional<QString> paymentMethod;
    QDate expenseDate;
    std::optional<QDate> dueDate;
    QString paymentStatus = QStringLiteral("unpaid");
    std::optional<QString> source;
};

// The trimmed amount text as a number (an integer, or a decimal number), or
// nothing when it is not one.
std::optional<Json> _amountNum(const ExpenseDraft& draft);
// The tax as a number, 0 when it is not one.
Json _taxNum(const ExpenseDraft& draft);
// Amount (0 when none) plus tax.
double _total(const ExpenseDraft& draft);
// Whether money has changed hands: "paid" or "partially_paid".
bool _recordsMoney(const ExpenseDraft& draft);

// The request body, keys in the order the cloud documents: amount,
// tax_amount, category_id, supplier_id, branch_id, expense_date, due_date,
// payment_method, reference, notes, payment_status, paid_amount, source;
// the optional ones only when set.
Json _payload(const ExpenseDraft& draft);

// The form's checks: English source texts, nothing for a check that passes.
struct ExpenseErrors {
    std::optional<QString> amount;
    std::optional<QString> paidAmount;
    std::optional<QString> source;

    bool valid() const { return !amount && !paidAmount && !source; }
};
// Every failing check at once.
ExpenseErrors _validate(const ExpenseDraft& draft);

// The record-payment dialog's input.
struct PaymentDraft {
    QString amount;
    std::optional<QString> source;
    QString method = QStringLiteral("cash");
    QString notes;
};

struct PaymentErrors {
    std::optional<QString> amount;
    std::optional<QString> source;

    bool valid() const { return !amount && !source; }
};

// A positive amount, at most `due` when something is due; a chosen source.
PaymentErrors _validatePayment(const PaymentDraft& draft, double due);

// amount, method, source and (when not blank) notes, in that order.
Json _paymentPayload(const PaymentDraft& draft);

}  // namespace tillora::expenses
