#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora::suppliers {

// How the supplier pages read the cloud's money values and statuses. A money
// value is {original: money, converted?: money} (the purchase's currency and
// another), or a plain money object with an "amount"; a status is
// {id, name} or a bare code.

// A cloud value as the supplier pages show it: a text as itself, nothing
// for null, anything else in its text form.
QString shownText(const Json& value);

// The money in the purchase's currency: `original` when it is an object,
// else the value itself when it has an "amount"; else nothing.
std::optional<Json> _original(const Json& value);
// The `converted` object, when there is one.
std::optional<Json> _converted(const Json& value);
// The original's "formatted" text, else its amount as text; "" without one.
QString _fmtMoney(const Json& value);
// The original's amount as a number (a text is parsed); 0 when absent or unreadable.
double _amountOf(const Json& value);
// The converted sum's text, only when its currency differs from the original's.
QString _fmtConverted(const Json& value);

// A status's code ("" when absent) and its label (name, else id, else the bare value).
QString _enumId(const Json& status);
QString _enumLabel(const Json& status);

// Whether a purchase can take a payment: neither draft nor cancelled, and something due.
bool _payable(const Json& transaction);

}  // namespace tillora::suppliers
