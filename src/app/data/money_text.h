#pragma once

#include <QString>

namespace tillora {

// An amount the till has only as a number, with its currency in front:
// "IQD 1500", "12.50". Exactly `precision` decimals (0 to 20), halves rounded
// away from zero on the exact value of the double (2.675 is really
// 2.67499…, so it gives 2.67; 0.125 gives 0.13), no grouping, ASCII digits.
QString money(double value, const QString& currency = {}, int precision = 2);

}  // namespace tillora
