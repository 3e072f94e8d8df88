/*
 * Reads money values and statuses whose JSON shape varies and turns them into text, numbers or a
 * yes or no. Money readers first settle which object holds the purchase's own currency and then
 * take its text or amount. Missing or odd data becomes empty text or 0 instead of an error.
 */
#include "data/suppliers/supplier_money.h"

#include <cmath>

#include <QLocale>

#include "data/admin/value_text.h"

namespace tillora::suppliers {

namespace {

// The formatted text of a money object, else its amount; "" for neither.
QString moneyText(const Json& money)
{
    // A null or empty "formatted" falls through to the amount, so a blank text does not hide a
    // known sum.
    const Json& formatted = jsonMember(money, "formatted");
    if (!formatted.is_null()) {
        const QString text = shownText(formatted);
        if (!text.isEmpty())
            return text;
    }
    return shownText(jsonMember(money, "amount"));
}

}  // namespace

QString shownText(const Json& value)
{
    if (value.is_null())
        return {};
    return value.is_string() ? fromUtf8(value.get<std::string>()) : valueText(value);
}

std::optional<Json> _original(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    // Tried first, so for {"original": {"amount": 5}, "amount": 9} the inner object with 5 is
    // used.
    if (const Json& original = jsonMember(value, "original"); original.is_object())
        return original;
    if (value.contains("amount"))
        return value;
    return std::nullopt;
}

std::optional<Json> _converted(const Json& value)
{
    if (const Json& converted = jsonMember(value, "converted"); converted.is_object())
        return converted;
    return std::nullopt;
}

QString _fmtMoney(const Json& value)
{
    const std::optional<Json> original = _original(value);
    return original ? moneyText(*original) : QString();
}

double _amountOf(const Json& value)
{
    const std::optional<Json> original = _original(value);
    if (!original)
        return 0;
    const Json& amount = jsonMember(*original, "amount");
    if (amount.is_number())
        return amount.get<double>();
    if (amount.is_string()) {
        bool ok = false;
        // The C locale reads "12.50" as 12.5 whatever the machine's regional settings. The finite
        // check turns away texts such as "nan" and "inf", which can parse as numbers.
        const double parsed = QLocale::c().toDouble(fromUtf8(amount.get<std::string>()).trimmed(), &ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return 0;
}

QString _fmtConverted(const Json& value)
{
    const std::optional<Json> original = _original(value);
    const std::optional<Json> converted = _converted(value);
    if (!original || !converted)
        return {};
    // EUR beside USD shows the converted sum, EUR beside EUR does not. Two null currencies both
    // read as empty text and so count as equal.
    if (shownText(jsonMember(*original, "currency")) == shownText(jsonMember(*converted, "currency")))
        return {};
    return moneyText(*converted);
}

QString _enumId(const Json& status)
{
    return shownText(status.is_object() ? jsonMember(status, "id") : status);
}

QString _enumLabel(const Json& status)
{
    if (status.is_object()) {
        // Only a null name falls back to the id; an empty name is shown as empty.
        const Json& name = jsonMember(status, "name");
        return shownText(name.is_null() ? jsonMember(status, "id") : name);
    }
    return shownText(status);
}

bool _payable(const Json& transaction)
{
    const QString status = _enumId(jsonMember(transaction, "status"));
    if (status == u"draft" || status == u"cancelled")
        return false;
    // An amount due that can't be read counts as 0, so such a purchase takes no payment.
    return _amountOf(jsonMember(transaction, "due")) > 0;
}

}  // namespace tillora::suppliers
