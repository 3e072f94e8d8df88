#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/local/database_file.h"
#include "sql/sql_database.h"

namespace tillora {

// Where the database of one restaurant lives.
struct DatabaseLocation {
    // The restaurant code the database belongs to (nothing: no restaurant).
    std::optional<QString> restaurantCode;
    // The application-support folder; the decided one unless a test says.
    std::function<QString()> folder;
    std::shared_ptr<DatabaseFileSystem> files;
    // How long query streams wait to gather a burst of writes.
    std::chrono::milliseconds watchDelay{16};
};

// A connection that opens itself on the first statement; making it does no
// work. The file is chosen for the location's restaurant code.
sql::SqlDatabaseOptions openConnection(DatabaseLocation location);

// The till's local database: products, sync cursors, the sale tables,
// customers, cash movements and offline number ranges.
class AppDatabase {
public:
    static constexpr int schemaVersion = 9;

    explicit AppDatabase(sql::SqlDatabaseOptions connection);

    // The steps that bring a file of any version to schemaVersion.
    static sql::SqlSchema migration();

    // The cursor text stored for `resource`; nothing when there is none.
    QCoro::Task<std::optional<QString>> cursorFor(QString resource) const;
    // Inserts the key's row or replaces its cursor and time (one statement).
    QCoro::Task<> setCursor(QString resource, std::optional<QString> cursor,
                            std::optional<QDateTime> lastSyncedAt) const;

    // The same two inside a unit of work of the caller's (a transaction).
    static std::optional<QString> readCursor(sql::SqlSession& session, const QString& resource);
    static void writeCursor(sql::SqlSession& session, const QString& resource, const std::optional<QString>& cursor,
                            const std::optional<QDateTime>& lastSyncedAt);

    // What the repositories run their statements on.
    const sql::SqlDatabase& sql() const { return database_; }

    // Closes after every statement issued before it.
    QCoro::Task<> close() const { return database_.close(); }

private:
    sql::SqlDatabase database_;
};

}  // namespace tillora
