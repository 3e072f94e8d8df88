/*
 * Exercises one SqliteConnection directly on a temporary file. The first test runs many different
 * SQL texts through it and watches the count of cached prepared statements; the second reads the
 * same rows once through a sink and once as a stored result, and expects equal values from both.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "sql/sql_error.h"
#include "sql/sqlite_connection.h"

using namespace tillora::sql;

TEST(SqliteConnectionTest, PreparedStatementsAreBoundedAndTheLeastRecentlyUsedGoes)
{
    QTemporaryDir dir;
    SqliteConnection connection;
    connection.open(dir.filePath(QStringLiteral("cache.sqlite")));
    connection.runScript(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);"));

    // Texts built from data, as an IN list of every length would make them.
    const auto inList = [](int length) {
        QStringList marks;
        for (int i = 0; i < length; ++i)
            marks << QStringLiteral("?");
        // inList(3) ends in "IN (?,?,?)", so every length is a new text and needs its own prepared
        // statement.
        return QStringLiteral("SELECT COUNT(*) AS n FROM t WHERE id IN (%1)").arg(marks.join(u','));
    };
    connection.run(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"), {qint64(1), QStringLiteral("a")});
    const QString kept = QStringLiteral("SELECT v FROM t WHERE id = ?");
    // Three times the cache's size, so statements have to be dropped along the way.
    for (int length = 1; length <= 3 * static_cast<int>(SqliteConnection::kStatementCacheSize); ++length) {
        // Every parameter is 1. Repeats in an IN list do not count a row twice, so the answer is 1
        // at every length.
        SqlParams ids(static_cast<std::size_t>(length), qint64(1));
        const auto result = connection.run(inList(length), ids);
        ASSERT_EQ(std::get<qint64>(result.rows.at(0).at(0)), 1);
        // Used all along, so it never becomes the least recently used.
        EXPECT_EQ(std::get<QString>(connection.run(kept, {qint64(1)}).rows.at(0).at(0)), QStringLiteral("a"));
        ASSERT_LE(connection.cachedStatements(), SqliteConnection::kStatementCacheSize);
    }
    EXPECT_EQ(connection.cachedStatements(), SqliteConnection::kStatementCacheSize);

    // A text that went is prepared again and still answers.
    EXPECT_EQ(std::get<qint64>(connection.run(inList(1), {qint64(1)}).rows.at(0).at(0)), 1);
    // A statement that fails to prepare takes no place.
    const auto before = connection.cachedStatements();
    EXPECT_THROW(connection.run(QStringLiteral("SELECT nope FROM t")), SqlError);
    EXPECT_EQ(connection.cachedStatements(), before);
    // SQLite does not fully close a connection that still has prepared statements, so the cache
    // must be emptied as part of closing.
    connection.close();
    EXPECT_EQ(connection.cachedStatements(), 0u);
}

TEST(SqliteConnectionTest, RowsHandedOneAtATimeReadInPlace)
{
    QTemporaryDir dir;
    SqliteConnection connection;
    connection.open(dir.filePath(QStringLiteral("rows.sqlite")));
    connection.runScript(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT);"));
    // The blob's length is given because it begins with a zero byte, where a plain C string would
    // end.
    connection.run(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"),
                   {qint64(7), 2.5, QStringLiteral("مطعم"), QByteArray("\0x", 2), std::monostate{}});
    // Empty text and an empty blob beside a NULL: the three must stay distinct.
    connection.run(QStringLiteral("INSERT INTO t VALUES (8, 0.5, '', x'', NULL)"));
    std::vector<std::vector<SqlValue>> seen;
    const SqlRowSink sink = [&](const SqlRowView& row) {
        // Values are taken out during the call, because SQLite's column memory is valid only until
        // the next step.
        std::vector<SqlValue> values;
        for (int i = 0; i < row.size(); ++i)
            values.push_back(row.at(i).toValue());
        seen.push_back(std::move(values));
        EXPECT_EQ(row.indexOf(QStringLiteral("s")), 2);
    };
    const auto result = connection.run(QStringLiteral("SELECT * FROM t ORDER BY i"), {}, &sink);
    EXPECT_TRUE(result.rows.empty()) << "handed out, not kept";
    const auto kept = connection.run(QStringLiteral("SELECT * FROM t ORDER BY i")).rows;
    ASSERT_EQ(seen.size(), kept.size());
    for (std::size_t r = 0; r < kept.size(); ++r) {
        // SqlValue is a variant, so this compares the type as well as the content.
        for (int c = 0; c < kept[r].size(); ++c)
            EXPECT_EQ(seen[r][static_cast<std::size_t>(c)], kept[r].at(c)) << "row " << r << " column " << c;
    }
    EXPECT_EQ(std::get<QString>(seen[0][2]), QStringLiteral("مطعم"));
}
