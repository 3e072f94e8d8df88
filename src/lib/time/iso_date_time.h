#pragma once

#include <optional>

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace tillora {

// The pieces of an ISO-8601 date-time text: the wall-clock date and time
// (milliseconds; finer digits are dropped, QDateTime holds no more) and the
// zone it names, if any.
struct IsoDateTimeParts {
    QDate date;
    QTime time;
    // Seconds east of UTC; "Z" gives 0. Absent when the text names no zone.
    std::optional<int> offsetSeconds;
};

// Reads "YYYY-MM-DD", optionally followed by "T" or a blank and
// "HH:MM[:SS[.fraction]]", optionally followed by "Z" or an offset
// ("+HH:MM", "+HHMM", "+HH", with or without a blank before it).
std::optional<IsoDateTimeParts> parseIsoDateTimeParts(const QString& text);
// Only the form the database writes, "YYYY-MM-DDTHH:MM:SS.mmm" and then "Z"
// or " +HH:MM", read from UTF-8 in place; nothing for any other text.
std::optional<IsoDateTimeParts> parseStoredIsoDateTime(QByteArrayView utf8);

// A cloud text: one that names a zone is an instant (a UTC value), one that
// does not is a local wall-clock time. Nothing when the text is not ISO-8601.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

// Two digits with a leading zero.
QString twoDigits(int value);

// "2026-03-07T06:05:03.250" followed by "Z" when no offset is given, else by
// a blank and the offset (" +03:00").
QString isoText(QDate date, QTime time, std::optional<int> offsetSeconds);

// "2026-03-07T06:05:03.250Z": the instant in UTC with milliseconds.
QString utcIsoText(const QDateTime& value);

}  // namespace tillora
