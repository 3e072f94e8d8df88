#pragma once

#include <optional>

#include <QString>

#include "json/json.h"
#include "ui/money_style.h"

namespace tillora {

// What happens to the counted cash at a close.
enum class CarryMode { none, specific, all };

// The amount left in the drawer for the next session, and whether it can be.
struct CarryAmount {
    std::optional<double> amount;
    bool valid = false;
    bool operator==(const CarryAmount&) const = default;
};

// The close dialog's arithmetic over the cloud's closing preview and the
// register configuration.
namespace close_figures {

// The preview's "expected_cash" precision, else the configuration's
// "currency_precision" (its whole part), else 2.
int precision(const Json& preview, const Json& configuration);
// The preview's "expected_cash" currency, else the configuration's, else "".
QString currency(const Json& preview, const Json& configuration);
// Counted minus expected, rounded to `precision` decimals (a remainder below
// half a unit reads as 0, never -0); nothing without a count or an expected amount.
std::optional<double> difference(std::optional<double> counted, const Json& preview, int precision);
// none: nothing, valid. all: the count, valid with a count. specific: the
// typed amount, valid when it reads and lies between 0 and the count.
CarryAmount carryAmount(CarryMode mode, std::optional<double> counted, const QString& carryText);
// How the dialog places its amounts: as the preview's expected cash is
// formatted, else with `currency` before.
MoneyStyle moneyStyle(const Json& preview, const QString& currency);

}  // namespace close_figures

}  // namespace tillora
