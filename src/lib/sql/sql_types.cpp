/*
 * Converts stored SQL values to C++ values, and date-times to and from SQL text. Each readView
 * takes the storage class that fits its type straight from the column and passes everything else
 * through toValue() to the type's read, so the conversion rules and the errors for misfits stay in
 * one place. Both date-time readers end in fromSqlParts, which keeps its last zoned value per
 * thread.
 */
#include "sql/sql_types.h"

#include <cmath>

#include "sql/sql_error.h"
#include "time/iso_date_time.h"
#include "time/local_time_zone.h"

namespace tillora::sql {

void requireNotNull(const SqlValue& value, const char* column)
{
    if (isNull(value))
        throw SqlReadError(QStringLiteral("column \"%1\" holds NULL").arg(QLatin1String(column)));
}

QString SqlType<QString>::read(const SqlValue& value, const char* column)
{
    requireNotNull(value, column);
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    if (const auto* number = std::get_if<qint64>(&value))
        return QString::number(*number);
    // 17 significant digits are enough for the text to parse back to the same double.
    if (const auto* real = std::get_if<double>(&value))
        return QString::number(*real, 'g', 17);
    // NULL, text and both number types are ruled out by now, so the value must be a blob and
    // std::get cannot throw.
    return QString::fromUtf8(std::get<QByteArray>(value));
}

QString SqlType<QString>::readView(const SqlColumnView& value, const char* column)
{
    if (value.kind == SqlColumnView::Kind::text)
        return QString::fromUtf8(value.data, value.size);
    return read(value.toValue(), column);
}

qint64 SqlType<qint64>::readView(const SqlColumnView& value, const char* column)
{
    if (value.kind == SqlColumnView::Kind::integer)
        return value.integer;
    return read(value.toValue(), column);
}

double SqlType<double>::readView(const SqlColumnView& value, const char* column)
{
    if (value.kind == SqlColumnView::Kind::real)
        return value.real;
    return read(value.toValue(), column);
}

qint64 SqlType<qint64>::read(const SqlValue& value, const char* column)
{
    requireNotNull(value, column);
    if (const auto* number = std::get_if<qint64>(&value))
        return *number;
    // The fraction is dropped toward zero: 2.9 reads as 2 and -2.9 as -2.
    if (const auto* real = std::get_if<double>(&value))
        return static_cast<qint64>(std::trunc(*real));
    bool ok = false;
    // A blob leaves ok false and so ends in the error below. Blanks around the digits are
    // accepted, but the whole text must be an integer: " 42 " gives 42, "4.5" throws.
    const qint64 parsed = std::holds_alternative<QString>(value) ? std::get<QString>(value).trimmed().toLongLong(&ok) : 0;
    if (!ok)
        throw SqlReadError(QStringLiteral("column \"%1\" does not hold an integer").arg(QLatin1String(column)));
    return parsed;
}

double SqlType<double>::read(const SqlValue& value, const char* column)
{
    requireNotNull(value, column);
    if (const auto* real = std::get_if<double>(&value))
        return *real;
    if (const auto* number = std::get_if<qint64>(&value))
        return static_cast<double>(*number);
    bool ok = false;
    const double parsed = std::holds_alternative<QString>(value) ? std::get<QString>(value).trimmed().toDouble(&ok) : 0;
    if (!ok)
        throw SqlReadError(QStringLiteral("column \"%1\" does not hold a number").arg(QLatin1String(column)));
    return parsed;
}

bool SqlType<bool>::read(const SqlValue& value, const char* column)
{
    // Goes through the integer rules: the text "0" is false, the text "true" throws, and a real
    // 0.5 is cut to 0 and reads as false.
    return SqlType<qint64>::read(value, column) != 0;
}

QDateTime SqlType<QDateTime>::read(const SqlValue& value, const char* column)
{
    const auto parsed = dateTimeFromSqlText(SqlType<QString>::read(value, column));
    if (!parsed)
        throw SqlReadError(QStringLiteral("column \"%1\" does not hold a date and time").arg(QLatin1String(column)));
    return *parsed;
}

QString dateTimeToSqlText(const QDateTime& value)
{
    if (value.timeSpec() == Qt::UTC)
        return utcIsoText(value);
    return isoText(value.date(), value.time(), value.offsetFromUtc());
}

namespace {

// A text with an offset is a local time; "Z" or no zone at all is UTC. The
// instant is computed directly, so each value costs one QDateTime only.
QDateTime fromSqlParts(const IsoDateTimeParts& parts, bool local)
{
    constexpr qint64 unixEpochJulianDay = 2440588;
    constexpr qint64 msecsPerDay = 86400000;
    // Whole days since 1970-01-01 plus the time of day: 1970-01-02 01:00 gives 86400000 + 3600000
    // = 90000000.
    qint64 msecs = (parts.date.toJulianDay() - unixEpochJulianDay) * msecsPerDay + parts.time.msecsSinceStartOfDay();
    if (!local)
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    // Wall-clock time minus offset is UTC: 14:05 at +03:00 is 11:05 UTC. The offset is
    // dereferenced unchecked, so callers may pass local only for parts that have one.
    msecs -= qint64(*parts.offsetSeconds) * 1000;
    // A zoned value costs a look into the zone's rules. Rows written together
    // share their local times (a pulled page its "updated_at_local"), so the
    // last value is kept and shared while the next one is the same.
    struct Last {
        qint64 msecs = 0;
        QTimeZone zone;
        QDateTime value;
    };
    // One copy per thread, so no lock is needed.
    thread_local Last last;
    QTimeZone zone = localTimeZone();
    // The validity test covers the first call, since the initial msecs of 0 is also a real
    // instant. Comparing the zone rebuilds the value after the local time zone has changed.
    if (!last.value.isValid() || last.msecs != msecs || last.zone != zone)
        last = Last{msecs, zone, QDateTime::fromMSecsSinceEpoch(msecs, zone)};
    return last.value;
}

}  // namespace

std::optional<QDateTime> dateTimeFromSqlText(const QString& text)
{
    const auto parts = parseIsoDateTimeParts(text);
    if (!parts)
        return std::nullopt;
    // The suffix decides between UTC and local when an offset was parsed: "+00:00" makes a local
    // time, while "Z" stays UTC.
    return fromSqlParts(*parts, parts->offsetSeconds && !text.trimmed().endsWith(u'Z', Qt::CaseInsensitive));
}

QDateTime SqlType<QDateTime>::readView(const SqlColumnView& value, const char* column)
{
    // The form this layer writes is read from the UTF-8 in place; any other
    // text takes the general reader.
    if (value.kind == SqlColumnView::Kind::text) {
        if (const auto parts = parseStoredIsoDateTime(QByteArrayView(value.data, value.size)))
            return fromSqlParts(*parts, value.size == 30);
    }
    return read(value.toValue(), column);
}

}  // namespace tillora::sql
