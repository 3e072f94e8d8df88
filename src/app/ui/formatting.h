#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include "data/money_text.h"
#include "json/json.h"

namespace tillora {

// A colour from the cloud's colour text: "#" and six hex digits is opaque,
// eight keep the alpha of their first two, any other count is the whole ARGB
// value. Nothing for text that is not a hexadecimal number; callers supply
// their own fallback.
std::optional<QColor> hexColor(const QString& value);
// The same for a JSON value; anything but a string gives nothing.
std::optional<QColor> hexColor(const Json& value);

// `text` as one left-to-right run inside text of either direction (a phone
// number keeps its "+" in front in an Arabic line).
QString isolatedLeftToRight(const QString& text);

}  // namespace tillora
