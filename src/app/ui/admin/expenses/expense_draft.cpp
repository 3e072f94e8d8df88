/*
 * Turns what the expense form and the payment dialog hold into request bodies, and checks that
 * input. The expense check and the expense body read the text through the same number readers, so
 * both see the same figures. A body can be built from unfinished input, with 0 or an empty text as
 * the fallback, so the matching check has to pass before a body is sent. Nothing is kept between
 * calls.
 */
#include "ui/admin/expenses/expense_draft.h"

#include "data/admin/iso_date.h"
#include "ui/admin/form_number.h"
#include "ui/admin/payment_form.h"

namespace tillora::expenses {

namespace {

double numberOf(const Json& value)
{
    // Keeps get<double>() off a value that is not a number, which would throw.
    return value.is_number() ? value.get<double>() : 0;
}

// A chosen id: an integer when it reads as one, else the text.
Json idValue(const QString& chosen)
{
    if (const std::optional<qint64> integer = readFormInteger(chosen))
        return *integer;
    return toUtf8(chosen);
}

}  // namespace

std::optional<Json> _amountNum(const ExpenseDraft& draft)
{
    return readFormNumber(draft.amount);
}

Json _taxNum(const ExpenseDraft& draft)
{
    return readFormNumber(draft.tax).value_or(Json(0));
}

double _total(const ExpenseDraft& draft)
{
    return numberOf(_amountNum(draft).value_or(Json(0))) + numberOf(_taxNum(draft));
}

bool _recordsMoney(const ExpenseDraft& draft)
{
    return draft.paymentStatus == QLatin1String("paid") || draft.paymentStatus == QLatin1String("partially_paid");
}

Json _payload(const ExpenseDraft& draft)
{
    Json body = Json::object();
    body["amount"] = _amountNum(draft).value_or(Json(0));
    // A blank tax leaves the key out, while a typed 0 is sent as 0.
    if (!draft.tax.trimmed().isEmpty())
        body["tax_amount"] = _taxNum(draft);
    if (draft.category)
        body["category_id"] = idValue(*draft.category);
    if (draft.supplier)
        body["supplier_id"] = idValue(*draft.supplier);
    if (draft.branch)
        body["branch_id"] = idValue(*draft.branch);
    body["expense_date"] = toUtf8(_iso(draft.expenseDate));
    if (draft.dueDate)
        body["due_date"] = toUtf8(_iso(*draft.dueDate));
    if (draft.paymentMethod)
        body["payment_method"] = toUtf8(*draft.paymentMethod);
    if (const QString reference = draft.reference.trimmed(); !reference.isEmpty())
        body["reference"] = toUtf8(reference);
    if (const QString notes = draft.notes.trimmed(); !notes.isEmpty())
        body["notes"] = toUtf8(notes);
    body["payment_status"] = toUtf8(draft.paymentStatus);
    // The draft keeps a paid amount and a source entered earlier, so the status decides whether
    // they are sent: going from "partially_paid" back to "unpaid" sends neither.
    if (draft.paymentStatus == QLatin1String("partially_paid"))
        body["paid_amount"] = readFormNumber(draft.paidAmount).value_or(Json(0));
    if (_recordsMoney(draft) && draft.source)
        body["source"] = toUtf8(*draft.source);
    return body;
}

ExpenseErrors _validate(const ExpenseDraft& draft)
{
    ExpenseErrors errors;
    const std::optional<Json> amount = _amountNum(draft);
    // 0 passes; a missing or negative amount fails.
    if (!amount || numberOf(*amount) < 0)
        errors.amount = QStringLiteral("Enter a valid amount");
    if (_recordsMoney(draft) && !draft.source)
        errors.source = QStringLiteral("Choose the payment source");
    if (draft.paymentStatus == QLatin1String("partially_paid")) {
        const std::optional<Json> paid = readFormNumber(draft.paidAmount);
        // The paid part must be above 0 and below amount plus tax: with 100 and 15 the total is
        // 115, so 114 passes and 115 is refused. Without a readable amount the upper bound is
        // skipped, as the amount has its own error.
        if (!paid || numberOf(*paid) <= 0)
            errors.paidAmount = QStringLiteral("Paid amount is required for a partial payment");
        else if (amount && numberOf(*paid) >= _total(draft))
            errors.paidAmount = QStringLiteral("Paid amount must be less than the total");
    }
    return errors;
}

PaymentErrors _validatePayment(const PaymentDraft& draft, double due)
{
    PaymentErrors errors;
    errors.amount = paymentAmountProblem(draft.amount, due);
    if (!draft.source)
        errors.source = QStringLiteral("Choose the payment source");
    return errors;
}

Json _paymentPayload(const PaymentDraft& draft)
{
    Json body = Json::object();
    body["amount"] = readFormNumber(draft.amount).value_or(Json(0));
    body["method"] = toUtf8(draft.method);
    // The empty fallback only keeps this callable without a source; _validatePayment() is what
    // insists on one.
    body["source"] = toUtf8(draft.source.value_or(QString()));
    if (const QString notes = draft.notes.trimmed(); !notes.isEmpty())
        body["notes"] = toUtf8(notes);
    return body;
}

}  // namespace tillora::expenses
