/*
 * Looks the fields up in the referenced JSON on each call, with a fallback for what does not read,
 * and builds values with the same four keys, so what make returns can be read back.
 */
#include "data/pos/money_map.h"

#include "data/money_text.h"
#include "data/repositories/cloud_values.h"

namespace tillora {

double MoneyMap::amount() const
{
    return cloudDouble(presentValue(*value_, "amount")).value_or(0.0);
}

std::optional<int> MoneyMap::precision() const
{
    const auto value = cloudWholeNumber(presentValue(*value_, "precision"));
    // The range is checked before narrowing to int; -1 or 21 gives nothing, and precisionOr then
    // uses its fallback.
    if (!value || *value < 0 || *value > 20)
        return std::nullopt;
    return int(*value);
}

QString MoneyMap::currency() const
{
    const Json* value = presentValue(*value_, "currency");
    return value && value->is_string() ? fromUtf8(value->get<std::string>()) : QString();
}

QString MoneyMap::formatted() const
{
    const Json* value = presentValue(*value_, "formatted");
    return value && value->is_string() ? fromUtf8(value->get<std::string>()) : QString();
}

Json MoneyMap::make(double amount, const QString& currency, int precision)
{
    return Json{{"formatted", toUtf8(money(amount, currency, precision))},
                {"amount", amount},
                {"precision", precision},
                {"currency", toUtf8(currency)}};
}

}  // namespace tillora
