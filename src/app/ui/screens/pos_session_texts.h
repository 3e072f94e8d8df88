#pragma once

#include <exception>
#include <optional>

#include <QColor>
#include <QString>

#include "data/l10n/app_localizations.h"
#include "json/json.h"
#include "ui/money_style.h"

namespace tillora {

// How the cash-session screens read the cloud's session maps and word their
// outcomes. A money value may be the cloud's money object, a bare number or
// a text; a null pointer is no value.

// The money object's "formatted" when not empty, else its "amount" written
// as text; any other value its text form when not empty; else nothing.
std::optional<QString> posMoneyText(const Json* value);
// The money object's "amount", or a bare number; else nothing.
std::optional<double> posMoneyAmount(const Json* value);

// How a counted-cash difference looks: exact, over or short.
struct DifferenceLook {
    QColor background;
    QColor foreground;
    char16_t icon;
    QString label;
};
DifferenceLook posDifferenceLook(const AppLocalizations& l10n, double difference);

// The value's money text, followed by " · " and its look's label when it
// has an amount.
std::optional<QString> posWordedDifference(const AppLocalizations& l10n, const Json* value);

// What a failed open (closing false) or close shows.
QString sessionErrorText(const AppLocalizations& l10n, std::exception_ptr error, bool closing);

// An amount typed into a session form: trimmed, digits with "." as the
// decimal point. Empty, unreadable, negative, or holding "," (no reading of
// it as a decimal comma or a grouping mark is guessed) give nothing.
std::optional<double> readSessionAmount(const QString& text);

// `value` at `precision` decimals, the whole part grouped by "," every three
// digits, trailing zeros of the fraction dropped, placed by `style`:
// 1234.5 at 2 gives "1,234.5" with the currency.
QString sessionMoneyText(double value, int precision, const MoneyStyle& style);

}  // namespace tillora
