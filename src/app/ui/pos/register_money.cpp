/*
 * Turns an amount into text in two steps: registerPlainNumber rounds and trims it, then
 * registerMoneyText groups the whole part and has the style add the currency.
 */
#include "ui/pos/register_money.h"

#include "data/money_text.h"

namespace tillora {

QString registerPlainNumber(double amount, int precision)
{
    QString text = money(amount, {}, precision);
    // Zeros are cut only after a point; otherwise 120 at precision 0 would become 12.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A negative amount that rounds to nothing is no amount owed.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString registerMoneyText(double amount, int precision, const MoneyStyle& style)
{
    const QString plain = registerPlainNumber(amount, precision);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = plain.mid(negative ? 1 : 0, (point < 0 ? plain.size() : point) - (negative ? 1 : 0));
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Places are counted from the right: 1234567 gets its commas before the 2 and the 5. Both
        // neighbours must be digits.
        if (i > 0 && (whole.size() - i) % 3 == 0 && whole.at(i).isDigit() && whole.at(i - 1).isDigit())
            grouped += QLatin1Char(',');
        grouped += whole.at(i);
    }
    QString number = (negative ? QStringLiteral("-") : QString()) + grouped;
    if (point >= 0)
        number += plain.mid(point);
    return style.wrap(number);
}

}  // namespace tillora
