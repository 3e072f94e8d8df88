#include "ui/formatting.h"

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

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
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

std::optional<QColor> hexColor(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    QString digits = value;
    if (const auto hash = digits.indexOf(QLatin1Char('#')); hash >= 0)
        digits.remove(hash, 1);
    digits = digits.trimmed();
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));

    bool negative = false;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits.size() > 16)
        return std::nullopt;  // not a number, or beyond 64 bits
    quint64 number = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        number = number * 16 + static_cast<quint64>(digit);
    }
    if (negative)
        number = ~number + 1;  // two's complement, as the cloud's other clients read it
    return QColor::fromRgba(static_cast<QRgb>(number & 0xFFFFFFFFu));
}

std::optional<QColor> hexColor(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return hexColor(fromUtf8(value.get<std::string>()));
}

}  // namespace tillora
