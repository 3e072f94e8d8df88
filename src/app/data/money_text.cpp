#include "data/money_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tillora {

namespace {

// Every double is a finite binary fraction with at most 1074 decimals after
// the point, so this many digits write its exact value.
constexpr int kExactDecimals = 1100;

// |value| with `precision` decimals, rounded half away from zero.
std::string fixedMagnitude(double magnitude, int precision)
{
    // 309 integer digits at most, the point, the decimals.
    static thread_local char buffer[320 + kExactDecimals];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, kExactDecimals);
    const std::string exact(buffer, written.ptr);
    const auto point = exact.find('.');
    std::string digits = exact.substr(0, point) + exact.substr(point + 1, precision);
    // The first dropped digit decides: 5 or more is at least half, ties included.
    if (exact[point + 1 + precision] >= '5') {
        auto it = digits.rbegin();
        for (; it != digits.rend() && *it == '9'; ++it)
            *it = '0';
        if (it == digits.rend())
            digits.insert(digits.begin(), '1');
        else
            ++*it;
    }
    if (precision > 0)
        digits.insert(digits.end() - precision, '.');
    return digits;
}

}  // namespace

QString money(double value, const QString& currency, int precision)
{
    precision = std::clamp(precision, 0, 20);
    QString number;
    if (std::isnan(value))
        number = QStringLiteral("NaN");
    else if (std::isinf(value))
        number = value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    else
        number = (value < 0 ? QStringLiteral("-") : QString()) +
                 QString::fromStdString(fixedMagnitude(std::fabs(value), precision));
    const QString trimmed = currency.trimmed();
    return trimmed.isEmpty() ? number : trimmed + QLatin1Char(' ') + number;
}

}  // namespace tillora
