#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include "json/json.h"

namespace tillora {

// An amount the till has only as a number, with its currency in front:
// "IQD 1500", "12.50". Exactly `precision` decimals (0 to 20), halves rounded
// away from zero on the exact value of the double (2.675 is really
// 2.67499…, so it gives 2.67; 0.125 gives 0.13), no grouping, ASCII digits.
QString money(double value, const QString& currency = {}, int precision = 2);

// A colour from the cloud's colour text: "#" and six hex digits is opaque,
// eight keep the alpha of their first two, any other count is the whole ARGB
// value. Nothing for text that is not a hexadecimal number; callers supply
// their own fallback.
std::optional<QColor> hexColor(const QString& value);
// The same for a JSON value; anything but a string gives nothing.
std::optional<QColor> hexColor(const Json& value);

}  // namespace tillora
