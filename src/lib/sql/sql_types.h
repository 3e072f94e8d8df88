#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include "sql/sql_row.h"
#include "sql/sql_value.h"

namespace tillora::sql {

// One column of an insert or update record: absent (not written at all) or
// present (written, also when the value is an empty optional, which stores
// NULL).
template <class T>
class Field {
public:
    Field() = default;
    template <class U>
        requires std::is_constructible_v<T, U&&>
    Field(U&& value) : value_(std::forward<U>(value))
    {
    }

    static Field absent() { return Field(); }
    bool isPresent() const { return value_.has_value(); }
    const T& value() const { return *value_; }

private:
    std::optional<T> value_;
};

// How a C++ value is stored: the SQL type, the value written, and the value
// read back. Reading is lenient in the way SQLite itself is: a number stored
// in a text column reads as its text, and so on.
template <class T>
struct SqlType;

// A type may also read a column in place (readView, see SqlRowView), which
// lists of thousands of rows use; it reads exactly as `read` does.
template <>
struct SqlType<QString> {
    static constexpr const char* sqlName = "TEXT";
    static SqlValue write(const QString& value) { return value; }
    static QString read(const SqlValue& value, const char* column);
    static QString readView(const SqlColumnView& value, const char* column);
    static QString text(const QString& value) { return value; }
};

template <>
struct SqlType<qint64> {
    static constexpr const char* sqlName = "INTEGER";
    static SqlValue write(qint64 value) { return value; }
    static qint64 read(const SqlValue& value, const char* column);
    static qint64 readView(const SqlColumnView& value, const char* column);
    static QString text(qint64 value) { return QString::number(value); }
};

template <>
struct SqlType<double> {
    static constexpr const char* sqlName = "REAL";
    static SqlValue write(double value) { return value; }
    static double read(const SqlValue& value, const char* column);
    static double readView(const SqlColumnView& value, const char* column);
    static QString text(double value) { return QString::number(value, 'g', 17); }
};

// 0 or 1; on reading 0 is false and any other value true.
template <>
struct SqlType<bool> {
    static constexpr const char* sqlName = "INTEGER";
    static SqlValue write(bool value) { return qint64(value ? 1 : 0); }
    static bool read(const SqlValue& value, const char* column);
    static bool readView(const SqlColumnView& value, const char* column) { return SqlType<qint64>::readView(value, column) != 0; }
    static QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
};

// ISO-8601 text: a UTC value ends in "Z", any other value is written as its
// wall-clock time, a blank and its offset ("2025-03-01T14:05:09.120 +03:00").
// Reading: a text with an offset gives local time, any other text is UTC.
QString dateTimeToSqlText(const QDateTime& value);
std::optional<QDateTime> dateTimeFromSqlText(const QString& text);

template <>
struct SqlType<QDateTime> {
    static constexpr const char* sqlName = "TEXT";
    static SqlValue write(const QDateTime& value) { return dateTimeToSqlText(value); }
    static QDateTime read(const SqlValue& value, const char* column);
    static QDateTime readView(const SqlColumnView& value, const char* column);
    static QString text(const QDateTime& value) { return dateTimeToSqlText(value); }
};

// A column read in place: through the type's readView when it has one, else
// as an owned value.
template <class T>
T readColumn(const SqlColumnView& value, const char* column)
{
    if constexpr (requires { SqlType<T>::readView(value, column); })
        return SqlType<T>::readView(value, column);
    else
        return SqlType<T>::read(value.toValue(), column);
}

template <class T>
struct SqlType<std::optional<T>> {
    static constexpr const char* sqlName = SqlType<T>::sqlName;
    static SqlValue write(const std::optional<T>& value)
    {
        return value ? SqlType<T>::write(*value) : SqlValue(std::monostate{});
    }
    static std::optional<T> read(const SqlValue& value, const char* column)
    {
        if (isNull(value))
            return std::nullopt;
        return SqlType<T>::read(value, column);
    }
    static std::optional<T> readView(const SqlColumnView& value, const char* column)
    {
        if (value.isNull())
            return std::nullopt;
        return readColumn<T>(value, column);
    }
    static QString text(const std::optional<T>& value)
    {
        return value ? SqlType<T>::text(*value) : QStringLiteral("null");
    }
};

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// Throws SqlReadError for NULL in a column whose field cannot be empty.
void requireNotNull(const SqlValue& value, const char* column);

template <class T>
std::size_t hashValue(const T& value, std::size_t seed)
{
    if constexpr (isOptional<T>) {
        return value ? hashValue(*value, seed + 1) : qHash(0, seed);
    } else if constexpr (std::is_enum_v<T>) {
        return qHash(static_cast<int>(value), seed);
    } else {
        return qHash(value, seed);
    }
}

}  // namespace tillora::sql
