#include "ui/money_style.h"

#include <QRegularExpression>

namespace tillora {

MoneyStyle MoneyStyle::of(const std::optional<QString>& example, const QString& currency)
{
    // A prefix without digits or sign, an optional sign, the number (ASCII or
    // Arabic-Indic digits with either script's separators), the rest.
    static const QRegularExpression shape(QStringLiteral(
        "^([^0-9\\x{0660}-\\x{0669}+\\-]*)[+\\-]?[0-9.,\\x{066B}\\x{066C}\\x{0660}-\\x{0669}]+(.*)$"));
    const auto match = shape.match(example.value_or(QString()).trimmed());
    if (!match.hasMatch())
        return {currency, false};
    const QString suffix = match.captured(2).trimmed();
    if (!suffix.isEmpty())
        return {suffix, true};
    const QString prefix = match.captured(1).trimmed();
    return {prefix.isEmpty() ? currency : prefix, false};
}

QString MoneyStyle::wrap(const QString& number) const
{
    if (currency.isEmpty())
        return number;
    return after ? number + QLatin1Char(' ') + currency : currency + QLatin1Char(' ') + number;
}

}  // namespace tillora
