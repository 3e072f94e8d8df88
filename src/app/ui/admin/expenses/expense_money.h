#pragma once

#include <QString>

#include "json/json.h"

namespace tillora::expenses {

// An amount the till computed (a total, an outstanding sum) written in the
// style of a money value the cloud sent: its precision (2 when missing),
// "," between groups of three, trailing zeros of the fraction dropped, and
// the currency on the side the cloud's own "formatted" puts it (1234.5 in
// the style of "1,000.00 SAR" is "1,234.5 SAR"; of "$1,000.00" "$ 1,234.5").
QString _clientMoney(double amount, const Json& money);

// `text` kept left to right inside any line (an amount in an Arabic line).
QString leftToRight(const QString& text);

}  // namespace tillora::expenses
