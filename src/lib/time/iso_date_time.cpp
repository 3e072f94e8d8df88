/*
 * Reads ISO dates into a date, a time and an optional offset, and writes them back as text.
 * Reading tries the strictest form first: parseStoredForm with its fixed positions, then
 * parseCommonForm, which allows variations, and last a regular expression. Each gives nullopt for
 * text it doesn't take and for an impossible date or time. The parts keep the clock values as
 * written; parseIsoDateTime turns them into a moment, and utcIsoText converts to UTC before
 * isoText formats the digits.
 */
#include "time/iso_date_time.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include <QRegularExpression>

namespace tillora {

namespace {

template <class Text>
char16_t charAt(const Text& text, qsizetype at)
{
    // A byte goes through unsigned char so that one above 0x7F can't turn negative and widen to an
    // unrelated char16_t; it stays within 0x80 to 0xFF and matches none of the ASCII marks.
    if constexpr (std::is_same_v<Text, QByteArrayView>)
        return static_cast<unsigned char>(text[at]);
    else
        return text[at].unicode();
}

// Reads exactly `count` ASCII digits into `value`: "07" gives 7. The caller must know that at +
// count lies within the text, since nothing here checks it. On failure `value` holds the digits
// read so far.
template <class Text>
bool digitsAt(const Text& text, qsizetype at, qsizetype count, int& value)
{
    value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = charAt(text, i);
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// The form the database writes, read without a regular expression (lists of
// thousands of rows read several dates each): "YYYY-MM-DDTHH:MM:SS.mmm"
// followed by "Z" or " +HH:MM". Anything else goes to the general reader.
template <class Text>
std::optional<IsoDateTimeParts> parseStoredForm(const Text& text)
{
    const qsizetype size = text.size();
    // 23 characters up to the milliseconds, plus 1 for "Z" or 7 for " +HH:MM". The fixed indexes
    // below rely on this test.
    if (size != 24 && size != 30)
        return std::nullopt;
    const auto at = [&](qsizetype i) { return charAt(text, i); };
    int year, month, day, hour, minute, second, millis;
    if (!digitsAt(text, 0, 4, year) || at(4) != u'-' || !digitsAt(text, 5, 2, month) || at(7) != u'-' ||
        !digitsAt(text, 8, 2, day) || at(10) != u'T' || !digitsAt(text, 11, 2, hour) || at(13) != u':' ||
        !digitsAt(text, 14, 2, minute) || at(16) != u':' || !digitsAt(text, 17, 2, second) || at(19) != u'.' ||
        !digitsAt(text, 20, 3, millis))
        return std::nullopt;
    IsoDateTimeParts parts{QDate(year, month, day), QTime(hour, minute, second, millis), std::nullopt};
    if (size == 24) {
        if (at(23) != u'Z')
            return std::nullopt;
        parts.offsetSeconds = 0;
    } else {
        int hours, minutes;
        const char16_t sign = at(24);
        if (at(23) != u' ' || (sign != u'+' && sign != u'-') || !digitsAt(text, 25, 2, hours) || at(27) != u':' ||
            !digitsAt(text, 28, 2, minutes) || minutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: " -03:30" gives -(3 * 3600 + 30 * 60) =
        // -12600.
        parts.offsetSeconds = (sign == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    // The digits were checked only for shape; a date such as 2023-02-30 fails here.
    if (!parts.date.isValid() || !parts.time.isValid())
        return std::nullopt;
    return parts;
}

// The cloud's usual form, read without a regular expression (a pull reads
// two dates of every product): "YYYY-MM-DD", "T" or a blank, "HH:MM:SS", an
// optional fraction of any length and an optional zone ("Z", or an offset
// with or without a colon or minutes, a blank before it allowed). Anything
// else goes to the general reader.
std::optional<IsoDateTimeParts> parseCommonForm(QStringView text)
{
    const qsizetype size = text.size();
    if (size < 19)
        return std::nullopt;
    // Past the end this gives 0, which matches no digit or mark, so the optional parts below can
    // look ahead without testing the size each time.
    const auto at = [&](qsizetype i) { return i < size ? charAt(text, i) : char16_t(0); };
    const auto isDigit = [&](qsizetype i) { return at(i) >= u'0' && at(i) <= u'9'; };
    const auto digits = [&](qsizetype from, qsizetype count, int& value) {
        return from + count <= size && digitsAt(text, from, count, value);
    };
    int year, month, day, hour, minute, second;
    if (!digitsAt(text, 0, 4, year) || at(4) != u'-' || !digitsAt(text, 5, 2, month) || at(7) != u'-' ||
        !digitsAt(text, 8, 2, day) || (at(10) != u'T' && at(10) != u' ') || !digitsAt(text, 11, 2, hour) ||
        at(13) != u':' || !digitsAt(text, 14, 2, minute) || at(16) != u':' || !digitsAt(text, 17, 2, second))
        return std::nullopt;
    qsizetype i = 19;
    int millis = 0;
    if (at(i) == u'.' || at(i) == u',') {
        const qsizetype start = ++i;
        while (isDigit(i)) {
            // Only the first three digits count and the rest are skipped, so ".1239" becomes 123,
            // cut rather than rounded.
            if (i - start < 3)
                millis = millis * 10 + (at(i) - u'0');
            ++i;
        }
        if (i == start)
            return std::nullopt;
        // Short fractions are scaled up to milliseconds: ".5" has read 5 and is multiplied twice,
        // giving 500.
        for (qsizetype digits = i - start; digits < 3; ++digits)
            millis *= 10;
    }
    IsoDateTimeParts parts{QDate(year, month, day), QTime(hour, minute, second, millis), std::nullopt};
    // Without a zone offsetSeconds stays empty, which is not the same as the 0 that "Z" gives.
    if (i < size) {
        if (at(i) == u' ')
            ++i;
        const char16_t zone = at(i);
        if (zone == u'Z' || zone == u'z') {
            parts.offsetSeconds = 0;
            ++i;
        } else if (zone == u'+' || zone == u'-') {
            int hours = 0, minutes = 0;
            if (!digits(i + 1, 2, hours))
                return std::nullopt;
            // Steps over the sign and the two hour digits. Minutes stay 0 when none follow, so
            // "+05", "+0530" and "+05:30" are all taken.
            i += 3;
            if (at(i) == u':')
                ++i;
            if (isDigit(i)) {
                if (!digits(i, 2, minutes) || minutes > 59)
                    return std::nullopt;
                i += 2;
            }
            parts.offsetSeconds = (zone == u'-' ? -1 : 1) * (hours * 3600 + minutes * 60);
        }
        if (i != size)
            return std::nullopt;
    }
    if (!parts.date.isValid() || !parts.time.isValid())
        return std::nullopt;
    return parts;
}

}  // namespace

std::optional<IsoDateTimeParts> parseStoredIsoDateTime(QByteArrayView utf8)
{
    return parseStoredForm(utf8);
}

std::optional<IsoDateTimeParts> parseIsoDateTimeParts(const QString& text)
{
    if (auto stored = parseStoredForm(QStringView(text)))
        return stored;
    if (auto common = parseCommonForm(text))
        return common;
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?)"
        R"((?:\s?(Z|z|[+-]\d{2}(?::?\d{2})?))?\s*$)"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    IsoDateTimeParts parts;
    parts.date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    int milliseconds = 0;
    if (const auto fraction = match.captured(7); !fraction.isEmpty())
        milliseconds = (fraction + QStringLiteral("00")).left(3).toInt();
    // Groups the text left out are empty and toInt() gives 0 for them, so a bare date becomes
    // midnight.
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    parts.time = QTime(hour, minute, second, milliseconds);
    if (!parts.date.isValid() || !parts.time.isValid())
        return std::nullopt;

    if (const auto zone = match.captured(8); !zone.isEmpty()) {
        if (zone.compare(QStringLiteral("Z"), Qt::CaseInsensitive) == 0) {
            parts.offsetSeconds = 0;
        } else {
            const int sign = zone.startsWith(u'-') ? -1 : 1;
            const QString digits = zone.mid(1).remove(u':');
            const int hours = digits.left(2).toInt();
            const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
            if (minutes > 59)
                return std::nullopt;
            parts.offsetSeconds = sign * (hours * 3600 + minutes * 60);
        }
    }
    return parts;
}

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    const auto parts = parseIsoDateTimeParts(text);
    if (!parts)
        return std::nullopt;
    // Text without a zone is taken as local time; with one, 10:00 at +02:00 comes back as 08:00
    // UTC.
    if (!parts->offsetSeconds)
        return QDateTime(parts->date, parts->time, Qt::LocalTime);
    return QDateTime(parts->date, parts->time, Qt::OffsetFromUTC, *parts->offsetSeconds).toUTC();
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Writes the date and time as given: the offset is appended, not applied. An empty offset writes
// "Z", so the caller must pass UTC values with it, as utcIsoText does.
QString isoText(QDate date, QTime time, std::optional<int> offsetSeconds)
{
    const int year = date.year();
    // The fixed buffer below has room for exactly four year digits, so other years are formatted
    // here with a variable width.
    if (year < 0 || year > 9999) {
        QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                           .arg(year, 4, 10, QLatin1Char('0'))
                           .arg(twoDigits(date.month()), twoDigits(date.day()), twoDigits(time.hour()),
                                twoDigits(time.minute()), twoDigits(time.second()))
                           .arg(time.msec(), 3, 10, QLatin1Char('0'));
        if (!offsetSeconds)
            return text + u'Z';
        const int minutes = std::abs(*offsetSeconds) / 60;
        return text + (*offsetSeconds < 0 ? QStringLiteral(" -") : QStringLiteral(" +")) + twoDigits(minutes / 60) +
               u':' + twoDigits(minutes % 60);
    }
    // Digit by digit: a pull or a sale writes many of these at a time.
    char16_t out[30];
    qsizetype at = 0;
    // Fills the field from its last digit backwards: 7 over two digits gives "07". Digits beyond
    // the width would be dropped.
    const auto put = [&](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            out[at + i] = char16_t(u'0' + value % 10);
            value /= 10;
        }
        at += digits;
    };
    const auto mark = [&](char16_t c) { out[at++] = c; };
    put(year, 4);
    mark(u'-');
    put(date.month(), 2);
    mark(u'-');
    put(date.day(), 2);
    mark(u'T');
    put(time.hour(), 2);
    mark(u':');
    put(time.minute(), 2);
    mark(u':');
    put(time.second(), 2);
    mark(u'.');
    put(time.msec(), 3);
    if (!offsetSeconds) {
        mark(u'Z');
    } else {
        // The sign is written on its own, so the value is made positive first: -12600 seconds is
        // 210 minutes, written " -03:30". Seconds beyond a whole minute are lost.
        const int minutes = std::abs(*offsetSeconds) / 60;
        mark(u' ');
        mark(*offsetSeconds < 0 ? u'-' : u'+');
        // Keeps the hours to two digits; 100 would otherwise come out as "00".
        put(std::min(minutes / 60, 99), 2);
        mark(u':');
        put(minutes % 60, 2);
    }
    return QString(reinterpret_cast<const QChar*>(out), at);
}

QString utcIsoText(const QDateTime& value)
{
    const QDateTime utc = value.toUTC();
    return isoText(utc.date(), utc.time(), std::nullopt);
}

}  // namespace tillora
