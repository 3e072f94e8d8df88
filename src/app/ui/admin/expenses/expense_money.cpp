/*
 * Writes a computed amount in the look of a received money value: rounded to that value's
 * precision, grouped in threes, stripped of trailing zeros, then wrapped with its currency.
 */
#include "ui/admin/expenses/expense_money.h"

#include <algorithm>

#include "data/admin/value_text.h"
#include "data/money_text.h"
#include "ui/money_style.h"

namespace tillora::expenses {

namespace {

QString textOf(const Json& money, const char* key)
{
    const Json& value = money.is_object() ? jsonMember(money, key) : Json();
    return value.is_null() ? QString() : valueText(value);
}

QString grouped(const QString& digits)
{
    QString out;
    const qsizetype count = digits.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Counts the digits still to come: "1234" gets its comma at index 1, with three left,
        // while i > 0 keeps "123" from starting with one.
        if (i > 0 && (count - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

}  // namespace

QString _clientMoney(double amount, const Json& money)
{
    const MoneyStyle style = MoneyStyle::of(textOf(money, "formatted"), textOf(money, "currency"));
    const Json& precisionValue = money.is_object() ? jsonMember(money, "precision") : Json();
    const int precision = precisionValue.is_number() ? std::clamp(precisionValue.get<int>(), 0, 20) : 2;
    const QString written = tillora::money(amount, {}, precision);
    const qsizetype point = written.indexOf(u'.');
    QString whole = point < 0 ? written : written.left(point);
    QString fraction = point < 0 ? QString() : written.mid(point + 1);
    // The sign comes off before grouping, which would count it as a digit and turn "-123" into
    // "-,123".
    const bool negative = whole.startsWith(u'-');
    if (negative)
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString text = (negative ? QStringLiteral("-") : QString()) + grouped(whole);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return style.wrap(text);
}

QString leftToRight(const QString& text)
{
    // U+2066 and U+2069 isolate the text, so the direction of the line around it cannot reorder
    // the number and currency.
    return QChar(0x2066) + text + QChar(0x2069);
}

}  // namespace tillora::expenses
