#pragma once

#include <optional>
#include <stdexcept>

#include <QDateTime>
#include <QString>

#include "json/json.h"

namespace tillora {

// A cloud value of the wrong kind; nothing has been written when it is thrown.
class CloudValueError : public std::invalid_argument {
public:
    explicit CloudValueError(const QString& message) : std::invalid_argument(message.toStdString()) {}
};

// Reading keys of a cloud object. "Absent" covers a missing key and null.
const Json* presentValue(const Json& object, const char* key);
std::optional<qint64> optionalWholeNumber(const Json& object, const char* key);
std::optional<QString> optionalText(const Json& object, const char* key);
QString requiredText(const Json& object, const char* key);
// Any number, its fraction cut off; a missing key or another kind throws.
qint64 requiredNumberTruncated(const Json& object, const char* key);

// A number as a real, or a text holding one (blanks around it allowed);
// nothing for an absent value or a text that is not a finite number.
std::optional<double> cloudDouble(const Json* value);
// A whole number, or a real or text holding one (12.0, "12"); nothing for an
// absent value, a fraction, a number beyond 64 bits or anything else.
std::optional<qint64> cloudWholeNumber(const Json* value);
// The same, but a real is cut to its whole part (2.9 gives 2), as quantities
// and ids are read where the cloud may send them as reals.
std::optional<qint64> cloudNumberTruncated(const Json* value);
// An ISO-8601 text: with a zone an instant (UTC), without one a local time;
// nothing for an absent value or a text that does not parse.
std::optional<QDateTime> cloudDate(const Json* value);

// The plain text form of a JSON value: a text as it is, anything else in its
// compact JSON form (the number 42 and the text "42" read the same).
QString plainText(const Json& value);

}  // namespace tillora
