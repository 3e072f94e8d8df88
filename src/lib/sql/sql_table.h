#pragma once

#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "sql/sql_error.h"
#include "sql/sql_row.h"
#include "sql/sql_session.h"
#include "sql/sql_types.h"

namespace tillora::sql {

// What a column adds to its type and null rule.
struct ColumnOptions {
    // An SQL literal: 'text', 0.0, 1.
    const char* defaultSql = nullptr;
    // A REFERENCES clause without the keyword: "orders (uuid) ON DELETE CASCADE".
    const char* references = nullptr;
    // A text whose length differs is refused before it reaches SQL.
    int exactLength = -1;
    // NOT NULL without a default, yet not checked before SQL: an insert
    // without it fails on the database's own NOT NULL constraint.
    bool notRequired = false;
};

// One column: its SQL name, the field name of the row type, the row member
// and the insert/update record member that carry it. A column is NOT NULL
// unless its field is optional; it is required on insert when it is NOT NULL
// and has no default.
template <class Row, class Companion, class T>
struct ColumnSpec {
    using Value = T;

    const char* name;
    const char* field;
    T Row::*row;
    Field<T> Companion::*value;
    ColumnOptions options;

    static constexpr bool nullable = isOptional<T>;
    bool required() const { return !nullable && !options.defaultSql && !options.notRequired; }

    QString definition() const
    {
        QString text = QStringLiteral("\"%1\" %2 %3")
                           .arg(QLatin1String(name), QLatin1String(SqlType<T>::sqlName),
                                nullable ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"));
        if (options.defaultSql)
            text += QStringLiteral(" DEFAULT ") + QLatin1String(options.defaultSql);
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::optional<bool>>)
            text += QStringLiteral(" CHECK (\"%1\" IN (0, 1))").arg(QLatin1String(name));
        if (options.references)
            text += QStringLiteral(" REFERENCES ") + QLatin1String(options.references);
        return text;
    }
};

template <class Row, class Companion, class T>
ColumnSpec<Row, Companion, T> column(const char* name, const char* field, T Row::*row, Field<T> Companion::*value,
                                     ColumnOptions options = {})
{
    return {name, field, row, value, options};
}

// A present column of a write: its name and the value bound for it.
struct ColumnValue {
    const char* name;
    SqlValue value;
    int column = 0;  // the column's place in the table
};

enum class InsertMode { plain, orIgnore };

// A table described once: its columns in order, the row type read from it and
// the insert/update record written to it. Everything else (CREATE TABLE, ADD
// COLUMN, reading rows, writing records, the text form and hash of rows) is
// derived from that one description.
template <class Row, class Companion, class... Columns>
class TableSpec {
public:
    TableSpec(const char* name, const char* rowType, const char* constraints, Columns... columns)
        : name_(name), rowType_(rowType), constraints_(constraints), columns_(std::move(columns)...)
    {
    }

    QString name() const { return QLatin1String(name_); }
    QString quotedName() const { return u'"' + name() + u'"'; }

    QStringList columnNames() const
    {
        QStringList names;
        forEach([&](const auto& c) { names.append(QLatin1String(c.name)); });
        return names;
    }

    // Creation is skipped when a table of that name exists.
    QString createSql() const
    {
        QStringList parts;
        forEach([&](const auto& c) { parts.append(c.definition()); });
        if (constraints_ && *constraints_)
            parts.append(QLatin1String(constraints_));
        return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);").arg(quotedName(), parts.join(QStringLiteral(", ")));
    }

    // The column appended to an existing table with its full definition.
    QString addColumnSql(const char* columnName) const
    {
        QString sql;
        forEach([&](const auto& c) {
            if (qstrcmp(c.name, columnName) == 0)
                sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;").arg(quotedName(), c.definition());
        });
        if (sql.isEmpty())
            throw SqlError(21, QStringLiteral("%1 has no column %2").arg(name(), QLatin1String(columnName)));
        return sql;
    }

    // Every column is read by its name.
    Row read(const SqlRow& row) const { return readAt(row, columnIndexes(row)); }

    std::vector<Row> readAll(const std::vector<SqlRow>& rows) const
    {
        std::vector<Row> out;
        out.reserve(rows.size());
        if (rows.empty())
            return out;
        // The rows of one result share their columns: find them once.
        const auto indexes = columnIndexes(rows.front());
        for (const auto& row : rows)
            out.push_back(readAt(row, indexes));
        return out;
    }

    // The present columns of a record, checked: for an insert every required
    // column must be present; every present value must keep its column's
    // rules. Throws SqlValidationError naming the field.
    std::vector<ColumnValue> present(const Companion& record, bool forInsert) const
    {
        std::vector<ColumnValue> out;
        int column = -1;
        forEach([&](const auto& c) {
            using T = typename std::decay_t<decltype(c)>::Value;
            ++column;
            const Field<T>& field = record.*(c.value);
            if (!field.isPresent()) {
                if (forInsert && c.required())
                    throw SqlValidationError(name(), QLatin1String(c.field), QStringLiteral("is required"));
                return;
            }
            if constexpr (std::is_same_v<T, QString>) {
                if (c.options.exactLength >= 0 && field.value().size() != c.options.exactLength)
                    throw SqlValidationError(
                        name(), QLatin1String(c.field),
                        QStringLiteral("must be exactly %1 characters long").arg(c.options.exactLength));
            }
            out.push_back({c.name, SqlType<T>::write(field.value()), column});
        });
        return out;
    }

    // INSERT of the present columns; gives the number of rows written (0 when
    // an "or ignore" insert met an existing key).
    qint64 insert(SqlSession& session, const Companion& record, InsertMode mode = InsertMode::plain) const
    {
        SqlParams params;
        return session.execute(insertSql(present(record, true), mode, params, false), params);
    }

    // INSERT that gives back the stored row, defaults filled in.
    Row insertReturning(SqlSession& session, const Companion& record) const
    {
        SqlParams params;
        const auto row = session.selectOne(insertSql(present(record, true), InsertMode::plain, params, true), params);
        return read(*row);
    }

    // UPDATE of the present columns of the rows matching `where` (SQL written
    // by the caller, values as parameters). Nothing present: nothing runs.
    qint64 update(SqlSession& session, const Companion& record, const QString& where, SqlParams whereParams = {}) const
    {
        const auto values = present(record, false);
        if (values.empty())
            return 0;
        QString sql = QStringLiteral("UPDATE ") + quotedName() + QStringLiteral(" SET ");
        SqlParams params;
        for (const auto& value : values) {
            if (!params.empty())
                sql += QStringLiteral(", ");
            sql += u'"' + QLatin1String(value.name) + QStringLiteral("\" = ?");
            params.push_back(value.value);
        }
        sql += QStringLiteral(" WHERE ") + where;
        for (auto& param : whereParams)
            params.push_back(std::move(param));
        return session.execute(sql, params);
    }

    // SELECT * with an optional WHERE/ORDER text of the caller's.
    std::vector<Row> select(SqlSession& session, const QString& clause = {}, const SqlParams& params = {}) const
    {
        QString sql = QStringLiteral("SELECT * FROM ") + quotedName();
        if (!clause.isEmpty())
            sql += u' ' + clause;
        // Read as they come: a list of thousands keeps no second copy of its
        // rows. A query read again (a stream after each write) makes room for
        // as many rows as it gave the last time.
        thread_local QHash<QString, std::size_t> lastCount;
        std::vector<Row> out;
        out.reserve(lastCount.value(sql));
        std::vector<int> indexes;
        session.selectEach(sql, params, [&](const SqlRowView& row) {
            if (indexes.empty())
                indexes = columnIndexes(row);
            out.push_back(readAt(row, indexes));
        });
        if (out.size() > 64 || lastCount.contains(sql))
            lastCount.insert(sql, out.size());
        return out;
    }

    // "OrderRow(uuid: 1f…, serverId: null, …)".
    QString describe(const Row& row) const
    {
        QStringList fields;
        forEach([&](const auto& c) {
            using T = typename std::decay_t<decltype(c)>::Value;
            fields.append(QLatin1String(c.field) + QStringLiteral(": ") + SqlType<T>::text(row.*(c.row)));
        });
        return QLatin1String(rowType_) + u'(' + fields.join(QStringLiteral(", ")) + u')';
    }

    std::size_t hash(const Row& row) const
    {
        std::size_t seed = 0;
        forEach([&](const auto& c) { seed = hashValue(row.*(c.row), seed * 31 + 7); });
        return seed;
    }

private:
    template <class AnyRow>
    std::vector<int> columnIndexes(const AnyRow& row) const
    {
        std::vector<int> indexes;
        forEach([&](const auto& c) {
            const int index = row.indexOf(QLatin1String(c.name));
            if (index < 0)
                throw SqlReadError(QStringLiteral("the result has no column \"%1\"").arg(QLatin1String(c.name)));
            indexes.push_back(index);
        });
        return indexes;
    }

    Row readAt(const SqlRow& row, const std::vector<int>& indexes) const
    {
        Row out{};
        std::size_t i = 0;
        forEach([&](const auto& c) {
            using T = typename std::decay_t<decltype(c)>::Value;
            out.*(c.row) = SqlType<T>::read(row.at(indexes[i++]), c.name);
        });
        return out;
    }
    Row readAt(const SqlRowView& row, const std::vector<int>& indexes) const
    {
        Row out{};
        std::size_t i = 0;
        forEach([&](const auto& c) {
            using T = typename std::decay_t<decltype(c)>::Value;
            out.*(c.row) = readColumn<T>(row.at(indexes[i++]), c.name);
        });
        return out;
    }

    template <class F>
    void forEach(F&& f) const
    {
        std::apply([&](const auto&... c) { (f(c), ...); }, columns_);
    }

    QString insertSql(const std::vector<ColumnValue>& values, InsertMode mode, SqlParams& params, bool returning) const
    {
        for (const auto& value : values)
            params.push_back(value.value);
        // The text depends only on which columns are present: built once per
        // thread and shape, not for every row of a pull.
        static_assert(sizeof...(Columns) <= 60, "a table of more columns needs a wider key");
        quint64 shape = (quint64(mode == InsertMode::orIgnore) << 62) | (quint64(returning) << 63);
        for (const auto& value : values)
            shape |= quint64(1) << value.column;
        thread_local QHash<QPair<quintptr, quint64>, QString> built;
        const QPair<quintptr, quint64> key(reinterpret_cast<quintptr>(this), shape);
        if (auto found = built.constFind(key); found != built.cend())
            return *found;
        QString sql = mode == InsertMode::orIgnore ? QStringLiteral("INSERT OR IGNORE INTO ") : QStringLiteral("INSERT INTO ");
        sql += quotedName();
        if (values.empty()) {
            sql += QStringLiteral(" DEFAULT VALUES");
        } else {
            QString marks;
            sql += QStringLiteral(" (");
            for (const auto& value : values) {
                if (!marks.isEmpty()) {
                    sql += QStringLiteral(", ");
                    marks += QStringLiteral(", ");
                }
                sql += u'"' + QLatin1String(value.name) + u'"';
                marks += u'?';
            }
            sql += QStringLiteral(") VALUES (") + marks + u')';
        }
        if (returning)
            sql += QStringLiteral(" RETURNING *");
        built.insert(key, sql);
        return sql;
    }

    const char* name_;
    const char* rowType_;
    const char* constraints_;
    std::tuple<Columns...> columns_;
};

template <class Row, class Companion, class... Columns>
TableSpec<Row, Companion, Columns...> makeTable(const char* name, const char* rowType, const char* constraints,
                                                Columns... columns)
{
    return TableSpec<Row, Companion, Columns...>(name, rowType, constraints, std::move(columns)...);
}

}  // namespace tillora::sql
