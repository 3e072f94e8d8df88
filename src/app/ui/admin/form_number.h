#pragma once

#include <optional>

#include <QString>

#include "json/json.h"

namespace tillora {

// A number typed into a form, as the cloud is sent it: an integer when the
// trimmed text is one ("12", "-3"), else a decimal number ("12.50" is 12.5,
// "1e3" is 1000.0), else nothing. NaN, Infinity and overflowing reals are
// nothing too: JSON has no form for them.
std::optional<Json> readFormNumber(const QString& text);

// The trimmed text as an integer, when it is one that fits in 64 bits.
std::optional<qint64> readFormInteger(const QString& text);

}  // namespace tillora
