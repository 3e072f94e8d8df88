#include "data/local/app_database.h"

#include <mutex>

#include <QDir>

#include "data/local/cash_movements_table.h"
#include "data/local/customers_table.h"
#include "data/local/offline_number_ranges_table.h"
#include "data/local/order_items_table.h"
#include "data/local/orders_table.h"
#include "data/local/payments_table.h"
#include "data/local/products_table.h"
#include "data/local/sync_cursors_table.h"
#include "data/support_folder.h"

namespace tillora {

namespace {

// SQLite's folder for temporary files is process-wide and may only be set
// before connections exist; the first database of the run sets it.
void useSystemTemporaryFolder()
{
    static std::once_flag once;
    std::call_once(once, [] { sql::SqliteConnection::setTemporaryDirectory(QDir::tempPath()); });
}

QCoro::Task<QString> locateFile(sql::SqlDatabase database, DatabaseLocation location)
{
    const QString folder = location.folder ? location.folder() : supportFolder();
    auto files = location.files ? location.files : std::make_shared<DatabaseFileSystem>();
    const auto& code = location.restaurantCode;
    // Renames are file work too: they run on the worker, not the UI thread.
    co_return co_await database.onWorker([&] {
        useSystemTemporaryFolder();
        return chooseDatabaseFile(folder, code, *files);
    });
}

}  // namespace

sql::SqlDatabaseOptions openConnection(DatabaseLocation location)
{
    sql::SqlDatabaseOptions options;
    options.watchDelay = location.watchDelay;
    options.locate = [location](sql::SqlDatabase database) { return locateFile(std::move(database), location); };
    // The busy timeout comes first: switching a new file to WAL takes a lock
    // too, and without it that one statement would fail at once.
    // synchronous FULL syncs the log at every commit, so a sale that was
    // stored survives a power cut (NORMAL loses the last commits). It is
    // SQLite's usual default, but a library may be built to use NORMAL in WAL
    // mode, so it is set, not assumed.
    options.setupStatements = {
        QStringLiteral("PRAGMA busy_timeout = 5000;"),
        QStringLiteral("PRAGMA journal_mode = WAL;"),
        QStringLiteral("PRAGMA synchronous = FULL;"),
        QStringLiteral("PRAGMA foreign_keys = ON;"),
    };
    options.beforeOpen = {
        QStringLiteral("PRAGMA foreign_keys = ON"),
        // The pull finds each product by the cloud's id: without an index
        // every item of a 10,000-product pull read the whole table. An index
        // changes no row, so it needs no schema version of its own.
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"products_server_id\" ON \"products\" (\"server_id\")"),
    };
    return options;
}

AppDatabase::AppDatabase(sql::SqlDatabaseOptions connection)
    : database_([](sql::SqlDatabaseOptions options) {
          options.schema = migration();
          return options;
      }(std::move(connection)))
{
}

sql::SqlSchema AppDatabase::migration()
{
    sql::SqlSchema schema;
    schema.version = schemaVersion;
    schema.create = [](sql::SqlSession& s) {
        s.execute(productsTable.createSql());
        s.execute(syncCursorsTable.createSql());
        s.execute(ordersTable.createSql());
        s.execute(orderItemsTable.createSql());
        s.execute(paymentsTable.createSql());
        s.execute(customersTable.createSql());
        s.execute(cashMovementsTable.createSql());
        s.execute(offlineNumberRangesTable.createSql());
    };
    // Each step runs when the old version is below its number; a version
    // above 9 runs none and is then marked 9.
    schema.upgrade = [](sql::SqlSession& s, int from) {
        if (from < 2)
            s.execute(productsTable.addColumnSql("thumbnail_url"));
        if (from < 3)
            s.execute(customersTable.createSql());
        if (from < 4) {
            s.execute(ordersTable.addColumnSql("customer_id"));
            s.execute(ordersTable.addColumnSql("customer_uuid"));
        }
        if (from < 5)
            s.execute(ordersTable.addColumnSql("customer_name"));
        if (from < 6)
            s.execute(cashMovementsTable.createSql());
        if (from < 7)
            s.execute(ordersTable.addColumnSql("discount"));
        if (from < 8)
            s.execute(ordersTable.addColumnSql("register_checkout"));
        if (from < 9)
            s.execute(offlineNumberRangesTable.createSql());
    };
    return schema;
}

std::optional<QString> AppDatabase::readCursor(sql::SqlSession& session, const QString& resource)
{
    const auto rows = syncCursorsTable.select(session, QStringLiteral("WHERE \"resource\" = ?"), {resource});
    if (rows.empty())
        return std::nullopt;
    return rows.front().cursor;
}

void AppDatabase::writeCursor(sql::SqlSession& session, const QString& resource, const std::optional<QString>& cursor,
                              const std::optional<QDateTime>& lastSyncedAt)
{
    session.execute(
        QStringLiteral("INSERT INTO \"sync_cursors\" (\"resource\", \"cursor\", \"last_synced_at\") VALUES (?, ?, ?) "
                       "ON CONFLICT (\"resource\") DO UPDATE SET \"cursor\" = excluded.\"cursor\", "
                       "\"last_synced_at\" = excluded.\"last_synced_at\""),
        {resource, sql::SqlType<std::optional<QString>>::write(cursor),
         sql::SqlType<std::optional<QDateTime>>::write(lastSyncedAt)});
}

QCoro::Task<std::optional<QString>> AppDatabase::cursorFor(QString resource) const
{
    co_return co_await database_.run([&](sql::SqlSession& s) { return readCursor(s, resource); });
}

QCoro::Task<> AppDatabase::setCursor(QString resource, std::optional<QString> cursor,
                                     std::optional<QDateTime> lastSyncedAt) const
{
    co_await database_.run([&](sql::SqlSession& s) { writeCursor(s, resource, cursor, lastSyncedAt); });
}

}  // namespace tillora
