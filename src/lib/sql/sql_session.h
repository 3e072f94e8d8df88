#pragma once

#include <optional>
#include <vector>

#include <QSet>
#include <QString>

#include "sql/sql_row.h"
#include "sql/sql_value.h"

namespace tillora::sql {

class SqliteConnection;

// What a unit of work on the database worker sees: statements with bound
// parameters, and the bookkeeping of which tables it read and which tables
// it changed (for the query streams). Lives only on the worker thread.
class SqlSession {
public:
    explicit SqlSession(SqliteConnection& connection) : connection_(connection) {}

    SqlResult run(const QString& sql, const SqlParams& params = {});
    std::vector<SqlRow> select(const QString& sql, const SqlParams& params = {});
    // The rows handed to `eachRow` one at a time, none kept.
    void selectEach(const QString& sql, const SqlParams& params, const SqlRowSink& eachRow);
    std::optional<SqlRow> selectOne(const QString& sql, const SqlParams& params = {});
    // The number of rows changed.
    qint64 execute(const QString& sql, const SqlParams& params = {});

    void begin();
    void commit();
    // Safe to call when SQLite already ended the transaction itself.
    void rollback();
    bool inTransaction() const;

    const QSet<QString>& tablesRead() const { return reads_; }
    // Tables changed by statements that are committed, since the last call.
    QSet<QString> takeCommittedWrites();

private:
    // Records the tables a statement read and wrote.
    void note(const SqlResult& result);

    SqliteConnection& connection_;
    QSet<QString> reads_;
    QSet<QString> committed_;
    QSet<QString> inTransaction_;
};

}  // namespace tillora::sql
