/*
 * Reads colour text into a QColor and isolates text runs from the surrounding direction. The
 * colour path strips one "#", blanks, a sign and leading zeros, adds up the hex digits in 64 bits
 * and keeps the low 32 as ARGB.
 */
#include "ui/formatting.h"

namespace tillora {

namespace {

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

std::optional<QColor> hexColor(const QString& value)
{
    if (value.isEmpty())
        return std::nullopt;
    QString digits = value;
    if (const auto hash = digits.indexOf(QLatin1Char('#')); hash >= 0)
        digits.remove(hash, 1);
    digits = digits.trimmed();
    // Opaque alpha goes in front before zeros are stripped, so "#00FF00" is read as FF00FF00.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));

    bool negative = false;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    // Padding zeros don't count towards the 16-digit limit; the last digit stays, so "0" is still
    // a number.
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
    // "-1" has become sixteen F digits by now and gives FFFFFFFF, opaque white.
    return QColor::fromRgba(static_cast<QRgb>(number & 0xFFFFFFFFu));
}

std::optional<QColor> hexColor(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return hexColor(fromUtf8(value.get<std::string>()));
}

QString isolatedLeftToRight(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

}  // namespace tillora
