#pragma once

#include <stdexcept>

#include <QString>

namespace tillora::sql {

// A statement or the connection failed inside SQLite.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const QString& message, const QString& statement = {});

    int code() const { return code_; }
    // SQLite's extended result code, e.g. SQLITE_CONSTRAINT_PRIMARYKEY.
    int extendedCode() const { return extendedCode_; }
    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }
    void setExtendedCode(int code) { extendedCode_ = code; }

private:
    int code_;
    int extendedCode_;
    QString message_;
    QString statement_;
};

// A write refused before it reached SQL: a required field is missing or a
// value breaks a rule of its column. Names the table and the field.
class SqlValidationError : public std::invalid_argument {
public:
    SqlValidationError(const QString& table, const QString& field, const QString& problem);

    const QString& table() const { return table_; }
    const QString& field() const { return field_; }

private:
    QString table_;
    QString field_;
};

// A stored value that cannot be read as its column's type (for example NULL
// in a column the row type does not allow to be empty).
class SqlReadError : public std::runtime_error {
public:
    explicit SqlReadError(const QString& message);
};

// The database was closed; nothing more runs on it.
class SqlClosedError : public std::runtime_error {
public:
    SqlClosedError();
};

}  // namespace tillora::sql
