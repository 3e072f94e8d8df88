/*
 * Reads typed numbers in two steps: as a 64-bit integer first, then as a finite decimal, so whole
 * numbers keep their exact value.
 */
#include "ui/admin/form_number.h"

#include <cmath>

#include <QLocale>

namespace tillora {

namespace {

bool asciiDigits(QStringView digits)
{
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

}  // namespace

std::optional<qint64> readFormInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A view into trimmed without its sign, valid as long as trimmed lives. A lone "-" leaves it
    // empty and is refused.
    const QStringView digits =
        trimmed.startsWith(u'-') || trimmed.startsWith(u'+') ? QStringView(trimmed).mid(1) : QStringView(trimmed);
    if (!asciiDigits(digits))
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;  // beyond 64 bits: read as a decimal number instead
    return value;
}

std::optional<Json> readFormNumber(const QString& text)
{
    if (const std::optional<qint64> integer = readFormInteger(text))
        return Json(*integer);
    const QString trimmed = text.trimmed();
    // Only the plain forms: no digit grouping, no locale's own separators.
    for (const QChar c : trimmed) {
        // isDigit() also accepts digits of other scripts, such as Arabic-Indic ones, so the code
        // limit keeps just 0 to 9. Letters other than e are refused too, which stops "nan" and
        // "inf" here.
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E')
            return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return Json(value);
}

}  // namespace tillora
