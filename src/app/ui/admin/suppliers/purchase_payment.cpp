/*
 * Turns a purchase's due into the amount field's starting text, and the draft that comes back into
 * the JSON body to post.
 */
#include "ui/admin/suppliers/purchase_payment.h"

#include <algorithm>
#include <cmath>

#include "data/admin/iso_date.h"
#include "data/suppliers/supplier_money.h"
#include "ui/admin/form_number.h"

namespace tillora::suppliers {

QString _editableAmount(const Json& due)
{
    const std::optional<Json> original = _original(due);
    if (!original)
        return {};
    const Json& precision = jsonMember(*original, "precision");
    const int digits = precision.is_number() ? std::clamp(int(precision.get<double>()), 0, 12) : 2;
    QString text = QString::number(_amountOf(due), 'f', digits);
    // Without this check a precision of 0 would let the loop eat whole digits, "40" becoming "4".
    // At precision 2, "40.00" loses its zeros and then the bare point.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

Json paymentBody(const PaymentDraft& draft)
{
    Json body = Json::object();
    // An amount that can't be read becomes JSON null here, so the amount check has to come first.
    body["amount"] = readFormNumber(draft.amount).value_or(Json());
    body["method"] = toUtf8(draft.method);
    if (const QString reference = draft.reference.trimmed(); !reference.isEmpty())
        body["reference"] = toUtf8(reference);
    if (const QString notes = draft.notes.trimmed(); !notes.isEmpty())
        body["notes"] = toUtf8(notes);
    if (draft.paidAt)
        body["paid_at"] = toUtf8(_iso(*draft.paidAt));
    return body;
}

}  // namespace tillora::suppliers
