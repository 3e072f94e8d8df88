#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "sql/sql_value.h"

namespace tillora::sql {

// The column names of a result, shared by all its rows.
struct SqlColumns {
    QStringList names;
    QHash<QString, int> index;
};

// One row of a result; columns are read by name.
class SqlRow {
public:
    SqlRow(std::shared_ptr<const SqlColumns> columns, std::vector<SqlValue> values)
        : columns_(std::move(columns)), values_(std::move(values))
    {
    }

    // Throws SqlReadError when the result has no such column.
    const SqlValue& value(const QString& column) const;
    // -1 when the result has no such column.
    int indexOf(const QString& column) const { return columns_->index.value(column, -1); }
    const SqlValue& at(int index) const { return values_.at(static_cast<std::size_t>(index)); }
    int size() const { return static_cast<int>(values_.size()); }
    const QStringList& columnNames() const { return columns_->names; }

private:
    std::shared_ptr<const SqlColumns> columns_;
    std::vector<SqlValue> values_;
};

// Which tables a statement reads and which it writes (lower-case names).
struct StatementTables {
    QSet<QString> reads;
    QSet<QString> writes;
};

// One column of the row being read, in place: a text or blob points into
// SQLite's own buffer and is valid only while that row is.
struct SqlColumnView {
    enum class Kind { null, integer, real, text, blob };
    Kind kind = Kind::null;
    qint64 integer = 0;
    double real = 0.0;
    const char* data = nullptr;  // UTF-8 text or blob bytes
    qsizetype size = 0;

    bool isNull() const { return kind == Kind::null; }
    // The column as an owned value.
    SqlValue toValue() const;
};

// The current row of a statement whose rows are taken one at a time, read in
// place without copying its values.
class SqlRowView {
public:
    SqlRowView(const SqlColumns& columns, const std::vector<SqlColumnView>& values)
        : columns_(columns), values_(values)
    {
    }

    // -1 when the result has no such column.
    int indexOf(const QString& column) const { return columns_.index.value(column, -1); }
    const SqlColumnView& at(int index) const { return values_.at(static_cast<std::size_t>(index)); }
    int size() const { return static_cast<int>(values_.size()); }

private:
    const SqlColumns& columns_;
    const std::vector<SqlColumnView>& values_;
};

// Takes the rows of a statement one at a time; the row is valid only during
// the call.
using SqlRowSink = std::function<void(const SqlRowView&)>;

struct SqlResult {
    std::vector<SqlRow> rows;
    // Rows changed by an INSERT, UPDATE or DELETE; 0 for other statements.
    qint64 changes = 0;
    std::shared_ptr<const StatementTables> tables;
};

}  // namespace tillora::sql
