#pragma once

#include <QString>

#include "data/l10n/app_localizations.h"
#include "json/json.h"

namespace tillora::expenses {

// How the expense pages read the values of an expense row or record.

// A money value's amount as a number: its "amount" when that is a number,
// else that text read as a number; 0 when missing, not numeric, or when the
// value is not an object.
double _amountOf(const Json& value);

// A money value as shown: its "formatted" text, else its "amount" as text,
// else ""; any other value its text form, "" for none.
QString _fmtMoney(const Json& value);

// The expense's title: the category's name, else the reference, else "#"
// and the id.
QString _titleOf(const Json& expense);

// The payment status as the server words it ("payment_status_label"), else
// "Paid", "Partially paid" or "Unpaid" by "payment_status", translated.
QString _payStatusLabel(const Json& expense, const AppLocalizations& l10n);

// Where a payment's money came from, as shown: the server's label when not
// empty, else "Cashier drawer" or "Administration" (translated) for the two
// known sources, else "".
QString _sourceLabel(const Json& source, const Json& serverLabel, const AppLocalizations& l10n);

}  // namespace tillora::expenses
