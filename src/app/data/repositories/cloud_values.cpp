/*
 * Reads single values out of the cloud's JSON in two manners. The readers that take an object and
 * a key throw a CloudValueError naming the key when the type is wrong; those that take a pointer
 * accept nullptr and give nothing for what they cannot read. presentValue makes a missing key and
 * a null value look the same, and its result can be passed to the second group.
 */
#include "data/repositories/cloud_values.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "time/iso_date_time.h"

namespace tillora {

namespace {

QString keyText(const char* key)
{
    return QStringLiteral("\"%1\"").arg(QLatin1String(key));
}

}  // namespace

// The result points into the object, so it must not outlive it.
const Json* presentValue(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

std::optional<qint64> optionalWholeNumber(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    if (!value)
        return std::nullopt;
    // A number written as 3.0 is a float in JSON and is refused here, although its value is whole.
    if (!value->is_number_integer())
        throw CloudValueError(keyText(key) + QStringLiteral(" is not a whole number"));
    return value->get<qint64>();
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw CloudValueError(keyText(key) + QStringLiteral(" is not a text"));
    return fromUtf8(value->get<std::string>());
}

QString requiredText(const Json& object, const char* key)
{
    // Only a missing or null value fails; an empty text is returned as it is.
    auto text = optionalText(object, key);
    if (!text)
        throw CloudValueError(keyText(key) + QStringLiteral(" is missing"));
    return *text;
}

qint64 requiredNumberTruncated(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    if (!value || !value->is_number())
        throw CloudValueError(keyText(key) + QStringLiteral(" is not a number"));
    // Whole numbers skip the detour through double, which would round those beyond 2^53. Only
    // fractions are cut: 7.9 gives 7 and -7.9 gives -7.
    if (value->is_number_integer())
        return value->get<qint64>();
    return static_cast<qint64>(std::trunc(value->get<double>()));
}

std::optional<double> cloudDouble(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    bool ok = false;
    // Text such as " 12.50 " gives 12.5; true, lists and objects are written out as JSON and fail
    // to parse.
    const double parsed = plainText(*value).trimmed().toDouble(&ok);
    // Qt reads "nan" and "inf"; no price or rate is either, and one would
    // spread through every sum it enters.
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

std::optional<qint64> cloudWholeNumber(const Json* value)
{
    if (!value)
        return std::nullopt;
    // Must come before the integer test, which is true for unsigned values too:
    // 9223372036854775808 is one past the largest qint64 and gives nothing instead of wrapping to
    // a negative number.
    if (value->is_number_unsigned()) {
        const auto whole = value->get<std::uint64_t>();
        if (whole > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(whole);
    }
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        // 5.0 gives 5, while 5.5 gives nothing.
        const double real = value->get<double>();
        // 2^63 itself is out of range; every double below it converts.
        if (!std::isfinite(real) || std::trunc(real) != real || std::abs(real) >= 0x1p63)
            return std::nullopt;
        return static_cast<qint64>(real);
    }
    if (!value->is_string())
        return std::nullopt;
    bool ok = false;
    // Text has to be a whole number as written: "42" is read, "42.0" is not.
    const qint64 parsed = plainText(*value).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

std::optional<qint64> cloudNumberTruncated(const Json* value)
{
    // Only JSON floats are cut, 5.9 to 5; the text "5.9" goes to cloudWholeNumber and gives
    // nothing.
    if (value && value->is_number_float()) {
        const double whole = std::trunc(value->get<double>());
        if (!std::isfinite(whole) || std::abs(whole) >= 0x1p63)
            return std::nullopt;
        return static_cast<qint64>(whole);
    }
    return cloudWholeNumber(value);
}

std::optional<QDateTime> cloudDate(const Json* value)
{
    if (!value)
        return std::nullopt;
    return parseIsoDateTime(plainText(*value));
}

QString plainText(const Json& value)
{
    // Writing a string out as JSON would keep its quotes, and the number and date readers above
    // would then fail on it.
    if (value.is_string())
        return fromUtf8(value.get<std::string>());
    return fromUtf8(value.dump());
}

}  // namespace tillora
