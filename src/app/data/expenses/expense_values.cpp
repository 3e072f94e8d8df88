/*
 * Turns the loosely typed values of an expense into numbers and texts for the pages. The label
 * readers take the server's own wording first and then go by the known codes. plainText makes null
 * an empty text, so one isEmpty test covers both cases before the next candidate is tried.
 */
#include "data/expenses/expense_values.h"

#include <cmath>

#include "data/admin/value_text.h"

namespace tillora::expenses {

namespace {

// A value's text for display: "" for null, a text as itself.
QString plainText(const Json& value)
{
    return value.is_null() ? QString() : valueText(value);
}

QString nestedName(const Json& object, const char* key)
{
    // A category that is null or a bare id gives "", so the title moves on to the reference.
    const Json& entry = jsonMember(object, key);
    return entry.is_object() ? plainText(jsonMember(entry, "name")) : QString();
}

}  // namespace

double _amountOf(const Json& value)
{
    if (!value.is_object())
        return 0;
    const Json& amount = jsonMember(value, "amount");
    if (amount.is_number())
        return amount.get<double>();
    if (amount.is_string()) {
        bool ok = false;
        // " 12.50 " reads as 12.5 and "abc" as 0. Qt also accepts "inf" and "nan", which would
        // spoil a sum, so they count as 0 too.
        const double read = fromUtf8(amount.get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(read) ? read : 0;
    }
    return 0;
}

QString _fmtMoney(const Json& value)
{
    if (value.is_object()) {
        // Only null is passed over: {"formatted": null, "amount": 0} shows the amount, as zero is
        // a value.
        for (const char* key : {"formatted", "amount"}) {
            if (const Json& shown = jsonMember(value, key); !shown.is_null())
                return valueText(shown);
        }
        return {};
    }
    return plainText(value);
}

QString _titleOf(const Json& expense)
{
    if (const QString category = nestedName(expense, "category"); !category.isEmpty())
        return category;
    if (const QString reference = plainText(jsonMember(expense, "reference")); !reference.isEmpty())
        return reference;
    // With a null id the title is a bare "#", so it is never empty.
    return u'#' + plainText(jsonMember(expense, "id"));
}

QString _payStatusLabel(const Json& expense, const AppLocalizations& l10n)
{
    if (const QString label = plainText(jsonMember(expense, "payment_status_label")); !label.isEmpty())
        return label;
    const QString status = plainText(jsonMember(expense, "payment_status"));
    if (status == QLatin1String("paid"))
        return l10n.t(QStringLiteral("Paid"));
    if (status == QLatin1String("partially_paid"))
        return l10n.t(QStringLiteral("Partially paid"));
    // An unknown or null status also reads as unpaid.
    return l10n.t(QStringLiteral("Unpaid"));
}

QString _sourceLabel(const Json& source, const Json& serverLabel, const AppLocalizations& l10n)
{
    if (const QString label = plainText(serverLabel); !label.isEmpty())
        return label;
    const QString code = plainText(source);
    if (code == QLatin1String("cashier_drawer"))
        return l10n.t(QStringLiteral("Cashier drawer"));
    if (code == QLatin1String("administration"))
        return l10n.t(QStringLiteral("Administration"));
    return {};
}

}  // namespace tillora::expenses
