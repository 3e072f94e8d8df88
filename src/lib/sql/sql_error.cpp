/*
 * Composes each exception's what() text once, at construction, while SqlError and
 * SqlValidationError also keep their parts for callers to read separately.
 */
#include "sql/sql_error.h"

namespace tillora::sql {

namespace {

std::string sqlErrorText(int code, const QString& message, const QString& statement)
{
    // Code 21 with message "t has no column x" and no statement gives "SQLite error 21: t has no
    // column x".
    QString text = QStringLiteral("SQLite error %1: %2").arg(code).arg(message);
    if (!statement.isEmpty())
        text += QStringLiteral(" (in: %1)").arg(statement);
    return text.toStdString();
}

}  // namespace

// The extended code starts equal to the plain one until setExtendedCode() replaces it.
SqlError::SqlError(int code, const QString& message, const QString& statement)
    : std::runtime_error(sqlErrorText(code, message, statement)),
      code_(code),
      extendedCode_(code),
      message_(message),
      statement_(statement)
{
}

SqlValidationError::SqlValidationError(const QString& table, const QString& field, const QString& problem)
    : std::invalid_argument(QStringLiteral("%1.%2: %3").arg(table, field, problem).toStdString()),
      table_(table),
      field_(field)
{
}

SqlReadError::SqlReadError(const QString& message) : std::runtime_error(message.toStdString()) {}

SqlClosedError::SqlClosedError() : std::runtime_error("the database is closed") {}

}  // namespace tillora::sql
