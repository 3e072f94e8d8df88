#pragma once

#include <QString>

#include "json/json.h"

namespace tillora {

// Money text of an amount the till computed itself, written after the
// restaurant's own examples: `moneyExamples` maps a language code to a list
// of sample texts, [0] for amounts of zero and more, [1] for negative ones
// (null or another shape: no examples). The sample's prefix, suffix, sign
// and marks stay; only its number is replaced. Without a sample: "-" for a
// negative amount and the currency code in front, "SAR -1,234.5".
//
// The precision is clamped to 0..12; halves, and amounts within 1e-9 of a
// half, go to the even neighbour when they lie at or above the half. Trailing
// zeros of the fraction are dropped ("12.5", "12").
QString formatOfflineMoney(double amount, const QString& currency, const Json& moneyExamples,
                           const QString& languageCode, qint64 precision);

}  // namespace tillora
