#pragma once

#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

namespace tillora::sql {

// One SQL value as SQLite stores it: NULL, integer, real, text or blob.
using SqlValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;
using SqlParams = std::vector<SqlValue>;

inline bool isNull(const SqlValue& value)
{
    return std::holds_alternative<std::monostate>(value);
}

// For logs and error texts: NULL, the number, or the text in quotes.
QString describeValue(const SqlValue& value);

}  // namespace tillora::sql
