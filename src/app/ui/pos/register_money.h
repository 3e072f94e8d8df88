#pragma once

#include <QString>

#include "ui/money_style.h"

namespace tillora {

// How the register writes an amount it computed itself (a typed price, a
// line total, change due): `precision` decimals rounded to the nearest, the
// whole part grouped in threes with ",", trailing decimal zeros dropped (and
// the point with them), then the currency placed as `style` says.
QString registerMoneyText(double amount, int precision, const MoneyStyle& style);

// The same number without grouping or currency, as a cashier would type it:
// 12.5 and 12 at precision 2, 120 at precision 0.
QString registerPlainNumber(double amount, int precision);

}  // namespace tillora
