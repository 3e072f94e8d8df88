/*
 * Works out the figures of a close from the preview and configuration JSON, keeping no state
 * between calls. Precision and currency each look in the preview's expected cash first and fall
 * back on their own, so one may come from the preview and the other from the configuration. The
 * difference and carry results are empty or invalid when an input is missing, so callers must
 * check before using an amount.
 */
#include "ui/screens/pos_session_close_figures.h"

#include <cmath>

#include "data/repositories/cloud_values.h"
#include "ui/screens/pos_session_texts.h"

namespace tillora::close_figures {

namespace {

// Null covers both an absent value and one that is not an object, so callers need a single test
// before reading its fields.
const Json* expectedCash(const Json& preview)
{
    const Json* expected = presentValue(preview, "expected_cash");
    return expected && expected->is_object() ? expected : nullptr;
}

}  // namespace

int precision(const Json& preview, const Json& configuration)
{
    if (const Json* expected = expectedCash(preview)) {
        const Json* value = presentValue(*expected, "precision");
        if (value && value->is_number())
            return int(std::trunc(value->get<double>()));
    }
    const Json* configured = presentValue(configuration, "currency_precision");
    if (configured && configured->is_number())
        return int(std::trunc(configured->get<double>()));
    return 2;
}

QString currency(const Json& preview, const Json& configuration)
{
    if (const Json* expected = expectedCash(preview)) {
        if (const Json* value = presentValue(*expected, "currency"))
            return plainText(*value);
    }
    const Json* configured = presentValue(configuration, "currency");
    return configured ? plainText(*configured) : QString();
}

std::optional<double> difference(std::optional<double> counted, const Json& preview, int precision)
{
    const std::optional<double> expected = posMoneyAmount(presentValue(preview, "expected_cash"));
    if (!counted || !expected)
        return std::nullopt;
    // Rounding goes through decimal text to drop binary noise: at precision 2, 100.10 - 100.00 is
    // stored as 0.09999... and comes back as 0.10. A negative precision counts as 0.
    const double value = QString::number(*counted - *expected, 'f', std::max(0, precision)).toDouble();
    // At precision 2, -0.004 becomes "-0.00" and parses as negative zero, which equals 0 and
    // leaves here as plain 0.
    return value == 0 ? 0.0 : value;
}

CarryAmount carryAmount(CarryMode mode, std::optional<double> counted, const QString& carryText)
{
    switch (mode) {
    case CarryMode::none:
        return {std::nullopt, true};
    case CarryMode::all:
        return {counted, counted.has_value()};
    case CarryMode::specific:
        break;
    }
    const std::optional<double> amount = readSessionAmount(carryText);
    // Both ends are allowed: with 50 counted, 0 and 50 pass and 50.01 does not. The amount is
    // returned even when invalid.
    return {amount, counted && amount && *amount >= 0 && *amount <= *counted};
}

MoneyStyle moneyStyle(const Json& preview, const QString& currency)
{
    std::optional<QString> example;
    if (const Json* expected = expectedCash(preview)) {
        if (const Json* formatted = presentValue(*expected, "formatted"))
            example = plainText(*formatted);
    }
    return MoneyStyle::of(example, currency);
}

}  // namespace tillora::close_figures
