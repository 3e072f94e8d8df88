/*
 * Runs statements on the connection and tracks the tables they touch. Writes made inside a
 * transaction wait in their own set until commit() moves them to the committed one; rollback()
 * drops them. runUnit() then takes the committed set to publish it.
 */
#include "sql/sql_session.h"

#include "sql/sqlite_connection.h"

namespace tillora::sql {

SqlResult SqlSession::run(const QString& sql, const SqlParams& params)
{
    SqlResult result = connection_.run(sql, params);
    note(result);
    return result;
}

void SqlSession::note(const SqlResult& result)
{
    // Reads count even when no row came back, so a stream over an empty table still learns of its
    // first insert.
    reads_.unite(result.tables->reads);
    if (result.changes > 0)
        (connection_.inTransaction() ? inTransaction_ : committed_).unite(result.tables->writes);
}

void SqlSession::selectEach(const QString& sql, const SqlParams& params, const SqlRowSink& eachRow)
{
    note(connection_.run(sql, params, &eachRow));
}

std::vector<SqlRow> SqlSession::select(const QString& sql, const SqlParams& params)
{
    return run(sql, params).rows;
}

std::optional<SqlRow> SqlSession::selectOne(const QString& sql, const SqlParams& params)
{
    auto rows = run(sql, params).rows;
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

qint64 SqlSession::execute(const QString& sql, const SqlParams& params)
{
    return run(sql, params).changes;
}

void SqlSession::begin()
{
    // IMMEDIATE takes the write lock at once, so a transaction never fails
    // half-way on a lock another connection took after it began.
    run(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqlSession::commit()
{
    run(QStringLiteral("COMMIT"));
    // Reached only if COMMIT did not throw; otherwise the tables stay pending for rollback() to
    // discard.
    committed_.unite(inTransaction_);
    inTransaction_.clear();
}

void SqlSession::rollback()
{
    // Cleared first, so the undone writes are forgotten even if ROLLBACK throws.
    inTransaction_.clear();
    if (connection_.inTransaction())
        run(QStringLiteral("ROLLBACK"));
}

bool SqlSession::inTransaction() const
{
    return connection_.inTransaction();
}

QSet<QString> SqlSession::takeCommittedWrites()
{
    return std::exchange(committed_, {});
}

}  // namespace tillora::sql
