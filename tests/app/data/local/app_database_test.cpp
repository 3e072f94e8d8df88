/*
 * Checks the till's local SQLite database: its schema, upgrades from older files, its typed
 * tables, and how it follows the chosen restaurant. Tests send work as functions to the database's
 * session and wait for the task. To see what really reached the disk they read the file through a
 * second connection, in most cases after closing the database. The last tests go through the
 * provider, where changing the restaurant retires one database and opens another, and work already
 * issued must still land in the right file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QSet>
#include <QTimeZone>

#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/order_items_table.h"
#include "data/local/orders_table.h"
#include "data/local/payments_table.h"
#include "data/local/products_table.h"
#include "data/local/sync_cursors_table.h"
#include "data/tenant_store.h"
#include "local_database_fixture.h"
#include "support/scoped_time_zone.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::LocalDatabaseFolder;
using tillora::test::runTask;

namespace {

// In the order the tables are created, which is the order tablesIn returns.
const QStringList kTables = {"products",  "sync_cursors", "orders",         "order_items",
                             "payments",  "customers",    "cash_movements", "offline_number_ranges"};

QCoro::Task<> touch(std::shared_ptr<AppDatabase> db)
{
    // The function does nothing; running it is enough to have the file opened and brought to the
    // current version. The shared pointer is taken by value, so the coroutine keeps the database
    // alive until it ends.
    co_await db->sql().run([](sql::SqlSession&) {});
}

QStringList tablesIn(const LocalDatabaseFolder& folder, const QString& file)
{
    QStringList out;
    // Ordering by rowid lists the tables as they were created, so a test can see that new ones
    // were added after the old.
    for (const auto& row : folder.query(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"))
        out.append(std::get<QString>(row.at(0)));
    return out;
}

// The schema as earlier versions of the till wrote it, written out by hand:
// version 1, then what each later version added.
const char* kVersion1 =
    "CREATE TABLE products (uuid TEXT NOT NULL, server_id INTEGER NULL, name TEXT NOT NULL, sku TEXT NULL,"
    " price REAL NOT NULL DEFAULT 0.0, is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),"
    " created_at TEXT NULL, updated_at TEXT NULL, updated_at_local TEXT NOT NULL, sync_status TEXT NOT NULL,"
    " deleted_at TEXT NULL, conflict_data TEXT NULL, PRIMARY KEY (uuid));"
    "CREATE TABLE sync_cursors (resource TEXT NOT NULL, cursor TEXT NULL, last_synced_at TEXT NULL,"
    " PRIMARY KEY (resource));"
    "CREATE TABLE orders (uuid TEXT NOT NULL, server_id INTEGER NULL, reference_no TEXT NULL,"
    " type TEXT NOT NULL DEFAULT 'dine_in', status TEXT NOT NULL DEFAULT 'completed',"
    " currency TEXT NOT NULL DEFAULT 'USD', subtotal REAL NOT NULL DEFAULT 0.0, tax_total REAL NOT NULL DEFAULT 0.0,"
    " total REAL NOT NULL DEFAULT 0.0, order_date TEXT NOT NULL, branch_id INTEGER NULL,"
    " updated_at_local TEXT NOT NULL, sync_status TEXT NOT NULL, deleted_at TEXT NULL, PRIMARY KEY (uuid));"
    "CREATE TABLE order_items (uuid TEXT NOT NULL, order_uuid TEXT NOT NULL REFERENCES orders (uuid) ON DELETE CASCADE,"
    " product_uuid TEXT NULL, name TEXT NULL, quantity REAL NOT NULL DEFAULT 1.0, unit_price REAL NOT NULL DEFAULT 0.0,"
    " tax REAL NOT NULL DEFAULT 0.0, total REAL NOT NULL DEFAULT 0.0, PRIMARY KEY (uuid));"
    "CREATE TABLE payments (uuid TEXT NOT NULL, order_uuid TEXT NOT NULL REFERENCES orders (uuid) ON DELETE CASCADE,"
    " method TEXT NOT NULL DEFAULT 'cash', amount REAL NOT NULL DEFAULT 0.0, currency TEXT NOT NULL DEFAULT 'USD',"
    " PRIMARY KEY (uuid));";

// What each version added, from 2 to 8. These texts stand for files already on disk, so a later
// schema change must not alter them. Version 9 is left out because reaching it is the job of the
// code under test.
const std::vector<std::pair<int, const char*>> kLaterVersions = {
    {2, "ALTER TABLE products ADD COLUMN thumbnail_url TEXT NULL;"},
    {3, "CREATE TABLE customers (uuid TEXT NOT NULL, server_id INTEGER NULL, name TEXT NOT NULL, phone TEXT NULL,"
        " phone_country_iso_code TEXT NULL, address TEXT NULL, updated_at_local TEXT NOT NULL,"
        " sync_status TEXT NOT NULL, deleted_at TEXT NULL, PRIMARY KEY (uuid));"},
    {4, "ALTER TABLE orders ADD COLUMN customer_id INTEGER NULL; ALTER TABLE orders ADD COLUMN customer_uuid TEXT NULL;"},
    {5, "ALTER TABLE orders ADD COLUMN customer_name TEXT NULL;"},
    {6, "CREATE TABLE cash_movements (uuid TEXT NOT NULL, server_id INTEGER NULL, direction TEXT NOT NULL,"
        " reason TEXT NOT NULL, amount REAL NOT NULL DEFAULT 0.0, currency TEXT NOT NULL DEFAULT 'USD',"
        " reference TEXT NULL, notes TEXT NULL, occurred_at TEXT NOT NULL, branch_id INTEGER NULL,"
        " updated_at_local TEXT NOT NULL, sync_status TEXT NOT NULL, deleted_at TEXT NULL, PRIMARY KEY (uuid));"},
    {7, "ALTER TABLE orders ADD COLUMN discount REAL NOT NULL DEFAULT 0.0;"},
    {8, "ALTER TABLE orders ADD COLUMN register_checkout TEXT NULL;"},
};

// A file at `version` holding one product, one sale with a line and a tender,
// and (from version 3) one customer.
void writeOldFile(const LocalDatabaseFolder& folder, const QString& file, int version)
{
    // A bare connection, not AppDatabase, which would bring the file up to date at once.
    sql::SqliteConnection c;
    c.open(folder.path(file));
    c.runScript(QString::fromUtf8(kVersion1));
    // Builds the file as a till of that age would have it: version 4 runs the steps for 2, 3 and 4
    // and skips the rest.
    for (const auto& [since, sql] : kLaterVersions) {
        if (since <= version)
            c.runScript(QString::fromUtf8(sql));
    }
    // Uses columns of version 1 alone, so the same statements work for a file of any version.
    c.runScript(
        "INSERT INTO products (uuid, server_id, name, price, updated_at_local, sync_status)"
        " VALUES ('p1', 7, 'Tea', 2.5, '2024-05-01T08:00:00.000 +00:00', 'pending_push');"
        "INSERT INTO orders (uuid, type, status, currency, subtotal, total, order_date, branch_id, updated_at_local,"
        " sync_status) VALUES ('o1', 'takeaway', 'confirmed', 'EUR', 11.0, 11.0, '2024-05-01T09:30:00.000 +02:00', 3,"
        " '2024-05-01T09:30:00.000 +02:00', 'pending_push');"
        "INSERT INTO order_items (uuid, order_uuid, name, quantity, unit_price, total)"
        " VALUES ('i1', 'o1', 'Tea', 2.0, 5.5, 11.0);"
        "INSERT INTO payments (uuid, order_uuid, amount, currency) VALUES ('t1', 'o1', 11.0, 'EUR');");
    // The customers table does not exist before version 3.
    if (version >= 3)
        c.runScript("INSERT INTO customers (uuid, name, updated_at_local, sync_status)"
                    " VALUES ('c1', 'Rana', '2024-05-01T09:00:00.000 +02:00', 'pending_push');");
    c.runScript(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

// Carries the rows of all four tables out of one session run, so the checks can go on after the
// database has closed.
struct OldOrderState {
    OrderRow order;
    std::vector<OrderItemRow> items;
    std::vector<PaymentRow> payments;
    std::vector<Product> products;
};

QCoro::Task<OldOrderState> readBack(std::shared_ptr<AppDatabase> db)
{
    // Reads through the typed tables, so a column the upgrade failed to add would already fail
    // here. at(0) throws if the order is gone.
    co_return co_await db->sql().run([](sql::SqlSession& s) {
        return OldOrderState{ordersTable.select(s).at(0), orderItemsTable.select(s), paymentsTable.select(s),
                             productsTable.select(s)};
    });
}

// Fills the uuid, both dates and the sync state, and leaves the other fields absent so that their
// defaults apply.
OrdersCompanion minimalOrder(const QString& uuid, const QDateTime& when)
{
    return OrdersCompanion{.uuid = uuid, .orderDate = when, .updatedAtLocal = when, .syncStatus = SyncStatus::pendingPush};
}

}  // namespace

TEST(AppDatabaseTest, FreshFileHasAllEightTablesAtVersionNineWithTheSetUpApplied)
{
    LocalDatabaseFolder folder;
    auto db = folder.open(QStringLiteral("north-1"));
    // Asked on the database's own connection, because busy_timeout, foreign_keys and synchronous
    // belong to a connection and another one would show its own values.
    auto settings = runTask(db->sql().run([](sql::SqlSession& s) {
        QStringList out;
        for (const char* pragma : {"journal_mode", "busy_timeout", "foreign_keys", "synchronous"})
            out.append(sql::describeValue(s.selectOne(QStringLiteral("PRAGMA %1").arg(pragma))->at(0)));
        return out;
    }));
    // synchronous 2 is FULL: a committed sale survives a power cut.
    EXPECT_EQ(settings, (QStringList{"'wal'", "5000", "1", "2"}));
    runTask(db->close());

    // The restaurant's slug becomes part of the file name; a database opened without one uses
    // tillora.sqlite.
    const QString file = "tillora_north-1.sqlite";
    EXPECT_EQ(folder.integer(file, "PRAGMA user_version"), 9);
    EXPECT_EQ(tablesIn(folder, file), kTables);
    // A new file has discount next to subtotal. An upgraded file has it further back, since SQLite
    // adds columns at the end, so code must not rely on column positions.
    EXPECT_EQ(folder.columns(file, "orders"),
              (QStringList{"uuid", "server_id", "reference_no", "type", "status", "currency", "subtotal", "discount",
                           "tax_total", "total", "order_date", "branch_id", "register_checkout", "customer_id",
                           "customer_uuid", "customer_name", "updated_at_local", "sync_status", "deleted_at"}));
    EXPECT_EQ(folder.columns(file, "offline_number_ranges"),
              (QStringList{"id", "branch_id", "register_id", "from", "until", "next_serial", "last_serial"}));
    // Foreign keys name their parent; booleans admit only 0 and 1.
    EXPECT_EQ(folder.query(file, "SELECT \"table\" FROM pragma_foreign_key_list('payments')").size(), 1u);
    EXPECT_ANY_THROW(folder.query(file,
                                  "INSERT INTO products (uuid, name, is_active, updated_at_local, sync_status)"
                                  " VALUES ('x', 'x', 2, 'now', 'synced')"));
}

TEST(AppDatabaseTest, EveryOlderVersionIsBroughtUpKeepingItsRows)
{
    // A new folder for each version, so no file is left over from the round before.
    for (int version = 1; version <= 8; ++version) {
        SCOPED_TRACE(version);
        LocalDatabaseFolder folder;
        const QString file = "tillora_acme.sqlite";
        writeOldFile(folder, file, version);
        // Taken before the database opens the file, because opening it runs the upgrade.
        const QStringList tablesBefore = tablesIn(folder, file);
        const QStringList orderColumnsBefore = folder.columns(file, "orders");

        auto db = folder.open(QStringLiteral("acme"));
        const auto state = runTask(readBack(db));
        runTask(db->close());

        EXPECT_EQ(folder.integer(file, "PRAGMA user_version"), 9);
        // New tables come after the old ones, in the order of the steps.
        QStringList expectedTables = tablesBefore;
        // Adds what the file did not have yet: version 1 gains all three tables, version 4 has
        // customers already and gains the other two.
        for (const char* table : {"customers", "cash_movements", "offline_number_ranges"}) {
            if (!expectedTables.contains(table))
                expectedTables.append(table);
        }
        EXPECT_EQ(tablesIn(folder, file), expectedTables);
        QStringList expectedColumns = orderColumnsBefore;
        // The columns are listed in the order of the upgrade steps. A version 5 file has the three
        // customer columns, so discount and register_checkout are appended.
        for (const char* column : {"customer_id", "customer_uuid", "customer_name", "discount", "register_checkout"}) {
            if (!expectedColumns.contains(column))
                expectedColumns.append(column);
        }
        EXPECT_EQ(folder.columns(file, "orders"), expectedColumns);

        const OrderRow& order = state.order;
        EXPECT_EQ(order.uuid, "o1");
        EXPECT_EQ(order.type, "takeaway");
        EXPECT_EQ(order.status, "confirmed");
        EXPECT_EQ(order.currency, "EUR");
        EXPECT_EQ(order.subtotal, 11.0);
        // The row is older than this column in files before version 7, so the value comes from the
        // default given when the column was added.
        EXPECT_EQ(order.discount, 0.0);
        EXPECT_EQ(order.branchId, 3);
        EXPECT_EQ(order.syncStatus, SyncStatus::pendingPush);
        // Stored as 09:30 at +02:00, which is 07:30 in UTC.
        EXPECT_EQ(order.orderDate, QDateTime(QDate(2024, 5, 1), QTime(7, 30), Qt::UTC));
        EXPECT_EQ(order.registerCheckout, std::nullopt);
        EXPECT_EQ(order.customerId, std::nullopt);
        EXPECT_EQ(order.customerUuid, std::nullopt);
        EXPECT_EQ(order.customerName, std::nullopt);
        ASSERT_EQ(state.items.size(), 1u);
        EXPECT_EQ(state.items[0].quantity, 2.0);
        ASSERT_EQ(state.payments.size(), 1u);
        // The insert names no method, so this is the column's default from version 1.
        EXPECT_EQ(state.payments[0].method, "cash");
        ASSERT_EQ(state.products.size(), 1u);
        EXPECT_EQ(state.products[0].price, 2.5);
        EXPECT_EQ(state.products[0].thumbnailUrl, std::nullopt);
        if (version >= 3) {
            EXPECT_EQ(folder.integer(file, "SELECT COUNT(*) FROM customers WHERE name = 'Rana'"), 1);
        }
    }
}

TEST(AppDatabaseTest, FileAboveNineIsOpenedUnchangedAndMarkedNine)
{
    LocalDatabaseFolder folder;
    const QString file = "tillora.sqlite";
    // Version 8 has no offline_number_ranges table, so if an upgrade step did run on this file,
    // the new table would show.
    writeOldFile(folder, file, 8);
    {
        // The block ends this connection before the database opens the same file.
        sql::SqliteConnection c;
        c.open(folder.path(file));
        c.runScript("CREATE TABLE from_the_future (x INTEGER); PRAGMA user_version = 12;");
    }
    const QStringList before = tablesIn(folder, file);
    auto db = folder.open(std::nullopt);
    runTask(touch(db));
    runTask(db->close());
    EXPECT_EQ(folder.integer(file, "PRAGMA user_version"), 9);
    EXPECT_EQ(tablesIn(folder, file), before) << "no step runs for a newer file";
}

TEST(AppDatabaseTest, RequiredFieldsAreRefusedBeforeSqlByName)
{
    LocalDatabaseFolder folder;
    auto db = folder.open(std::nullopt);
    const QDateTime now = QDateTime::currentDateTime();
    // An insert that must be refused, and the field the error has to name.
    struct Case {
        const char* field;
        std::function<void(sql::SqlSession&)> insert;
    };
    // The first three records leave out the sync state as well, yet the error names the field in
    // the table. The last two are complete but carry a currency code that is refused: "EURO" and
    // "us".
    const std::vector<Case> cases = {
        {"uuid", [&](sql::SqlSession& s) { ordersTable.insert(s, OrdersCompanion{.orderDate = now, .updatedAtLocal = now}); }},
        {"orderDate", [&](sql::SqlSession& s) { ordersTable.insert(s, OrdersCompanion{.uuid = "o", .updatedAtLocal = now}); }},
        {"updatedAtLocal", [&](sql::SqlSession& s) { ordersTable.insert(s, OrdersCompanion{.uuid = "o", .orderDate = now}); }},
        {"orderUuid", [&](sql::SqlSession& s) { orderItemsTable.insert(s, OrderItemsCompanion{.uuid = "i"}); }},
        {"uuid", [&](sql::SqlSession& s) { paymentsTable.insert(s, PaymentsCompanion{.orderUuid = "o"}); }},
        {"currency", [&](sql::SqlSession& s) {
             auto order = minimalOrder("o", now);
             order.currency = QStringLiteral("EURO");
             ordersTable.insert(s, order);
         }},
        {"currency", [&](sql::SqlSession& s) { paymentsTable.insert(s, PaymentsCompanion{.uuid = "t", .orderUuid = "o", .currency = QStringLiteral("us")}); }},
    };
    for (const auto& c : cases) {
        // A plain try is used because the error's field has to be read, which EXPECT_THROW gives
        // no access to.
        try {
            runTask(db->sql().run([&](sql::SqlSession& s) { c.insert(s); }));
            // Records the failure and goes on, so one accepted record does not hide the cases
            // after it.
            ADD_FAILURE() << "accepted without " << c.field;
        } catch (const sql::SqlValidationError& e) {
            EXPECT_EQ(e.field(), QLatin1String(c.field));
        }
    }
    // The row counts of the three tables are added up; a sum of 0 shows that no refused record
    // left anything behind.
    EXPECT_EQ(runTask(db->sql().run([](sql::SqlSession& s) {
                  return std::get<qint64>(s.selectOne("SELECT (SELECT COUNT(*) FROM orders) + (SELECT COUNT(*) FROM "
                                                      "order_items) + (SELECT COUNT(*) FROM payments)")
                                              ->at(0));
              })),
              0);

    // No sync state: the database's own NOT NULL check refuses it.
    EXPECT_THROW(runTask(db->sql().run([&](sql::SqlSession& s) {
                     ordersTable.insert(s, OrdersCompanion{.uuid = "o", .orderDate = now, .updatedAtLocal = now});
                 })),
                 sql::SqlError);
    // A line of no order breaks the foreign key.
    EXPECT_THROW(runTask(db->sql().run([](sql::SqlSession& s) {
                     orderItemsTable.insert(s, OrderItemsCompanion{.uuid = "i", .orderUuid = "nobody"});
                 })),
                 sql::SqlError);
}

TEST(AppDatabaseTest, DefaultsFillWhatTheRecordLeavesOut)
{
    LocalDatabaseFolder folder;
    auto db = folder.open(std::nullopt);
    const QDateTime now = QDateTime::currentDateTime();
    auto rows = runTask(db->sql().run([&](sql::SqlSession& s) {
        // insertReturning gives back the stored row, so the defaults can be read without a second
        // query. The order goes in first because the line and the payment refer to it.
        const OrderRow order = ordersTable.insertReturning(s, minimalOrder("o", now));
        orderItemsTable.insert(s, OrderItemsCompanion{.uuid = "i", .orderUuid = "o"});
        paymentsTable.insert(s, PaymentsCompanion{.uuid = "t", .orderUuid = "o"});
        return std::make_tuple(order, orderItemsTable.select(s).at(0), paymentsTable.select(s).at(0));
    }));
    const auto& [order, item, payment] = rows;
    EXPECT_EQ(order.type, "dine_in");
    EXPECT_EQ(order.status, "completed");
    EXPECT_EQ(order.currency, "USD");
    EXPECT_EQ(order.subtotal + order.discount + order.taxTotal + order.total, 0.0);
    EXPECT_EQ(order.serverId, std::nullopt);
    // Times are stored to the millisecond, which is also the precision of QDateTime, so the value
    // comes back equal.
    EXPECT_EQ(order.orderDate, now);
    EXPECT_EQ(item.quantity, 1.0);
    EXPECT_EQ(payment.method, "cash");
    EXPECT_EQ(payment.currency, "USD");
}

// A field of a companion record has three states: absent, present with a value, and present but
// null. An update writes the last two and leaves an absent column alone, so clearing a column has
// to be asked for with an empty optional.
TEST(AppDatabaseTest, AbsentLeavesAColumnAlonePresentNullClearsIt)
{
    LocalDatabaseFolder folder;
    auto db = folder.open(std::nullopt);
    const QDateTime now = QDateTime::currentDateTime();
    auto after = runTask(db->sql().run([&](sql::SqlSession& s) {
        auto order = minimalOrder("o", now);
        order.customerName = QStringLiteral("Rana");
        order.customerUuid = QStringLiteral("c-1");
        ordersTable.insert(s, order);
        // customerName absent, customerUuid present and null.
        ordersTable.update(s, OrdersCompanion{.customerUuid = std::optional<QString>()}, "\"uuid\" = ?", {QStringLiteral("o")});
        return ordersTable.select(s).at(0);
    }));
    EXPECT_EQ(after.customerName, QStringLiteral("Rana"));
    EXPECT_EQ(after.customerUuid, std::nullopt);
}

TEST(AppDatabaseTest, DateTimesAreStoredAsTextWithTheirOffsetAndReadBackAsTheSameInstant)
{
    LocalDatabaseFolder folder;
    const QString file = "tillora.sqlite";
    QDateTime instant;  // in UTC: a local QDateTime means another instant in another zone
    {
        tillora::test::ScopedTimeZone east("Etc/GMT-3");  // three hours east of UTC
        // The same instant is written twice, as local time and as UTC: 14:05:09.120 three hours
        // east is 11:05:09.120 UTC. The texts checked further down show that each keeps its own
        // form.
        const QDateTime local(QDate(2025, 3, 1), QTime(14, 5, 9, 120), Qt::LocalTime);
        instant = local.toUTC();
        const QDateTime utc(QDate(2025, 3, 1), QTime(11, 5, 9, 120), Qt::UTC);
        auto db = folder.open(std::nullopt);
        runTask(db->sql().run([&](sql::SqlSession& s) {
            auto order = minimalOrder("o", local);
            order.deletedAt = std::optional<QDateTime>(utc);
            ordersTable.insert(s, order);
        }));
        const auto read = runTask(db->sql().run([](sql::SqlSession& s) { return ordersTable.select(s).at(0); }));
        // Comparing two QDateTime values compares instants and ignores the zone, so the zone and
        // the clock time are checked on their own.
        EXPECT_EQ(read.orderDate, local);
        EXPECT_EQ(read.orderDate.timeZone(), QTimeZone::systemTimeZone()) << "in the machine's zone";
        EXPECT_EQ(read.orderDate.time(), QTime(14, 5, 9, 120));
        EXPECT_EQ(read.deletedAt->timeSpec(), Qt::UTC);
        runTask(db->close());
        const auto texts = folder.query(file, "SELECT order_date, deleted_at FROM orders").at(0);
        EXPECT_EQ(std::get<QString>(texts.at(0)), "2025-03-01T14:05:09.120 +03:00");
        EXPECT_EQ(std::get<QString>(texts.at(1)), "2025-03-01T11:05:09.120Z");
    }
    {
        // The sign in these zone names is reversed, so this is five hours west of UTC. The stored
        // 11:05:09.120 UTC then reads as 06:05:09.120.
        tillora::test::ScopedTimeZone west("Etc/GMT+5");
        auto db = folder.open(std::nullopt);
        const auto read = runTask(db->sql().run([](sql::SqlSession& s) { return ordersTable.select(s).at(0); }));
        EXPECT_EQ(read.orderDate, instant) << "the same instant";
        EXPECT_EQ(read.orderDate.time(), QTime(6, 5, 9, 120)) << "in the local time of the reader";
    }
    // Texts without a zone read as UTC; "+0300" and "+03" are offsets too.
    EXPECT_EQ(sql::dateTimeFromSqlText("2025-03-01T14:05:09.120"),
              QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 120), Qt::UTC));
    EXPECT_EQ(sql::dateTimeFromSqlText("2025-03-01T14:05:09.120+0300"),
              QDateTime(QDate(2025, 3, 1), QTime(11, 5, 9, 120), Qt::UTC));
    // An offset of -03 lies behind UTC, so three hours are added: 14:05:09 becomes 17:05:09.
    EXPECT_EQ(sql::dateTimeFromSqlText("2025-03-01T14:05:09-03"),
              QDateTime(QDate(2025, 3, 1), QTime(17, 5, 9), Qt::UTC));
    // Text that is no date gives no value instead of an exception.
    EXPECT_EQ(sql::dateTimeFromSqlText("yesterday"), std::nullopt);
}

// Reading is exact: other letter case, a leading space or empty text is not recognised and counts
// as synced. A misspelt "PENDING_PUSH" would therefore not be read as waiting to be pushed.
TEST(AppDatabaseTest, SyncStatusTexts)
{
    EXPECT_EQ(toWire(SyncStatus::pendingPush), "pending_push");
    const std::pair<const char*, SyncStatus> cases[] = {
        {"synced", SyncStatus::synced},      {"pending_push", SyncStatus::pendingPush},
        {"conflict", SyncStatus::conflict},  {"PENDING_PUSH", SyncStatus::synced},
        {"", SyncStatus::synced},            {" conflict", SyncStatus::synced},
    };
    for (const auto& [text, status] : cases)
        EXPECT_EQ(syncStatusFromWire(QString::fromUtf8(text)), status) << text;
}

TEST(AppDatabaseTest, RowsCompareHashAndPrintByEveryField)
{
    const QDateTime when(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const SyncCursor a{"products", "2025-01-01", when};
    SyncCursor b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Clearing a single field is enough to make the rows unequal; the printed form shows it as
    // null.
    b.cursor = std::nullopt;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_EQ(b.toString(), "SyncCursor(resource: products, cursor: null, lastSyncedAt: 2025-01-02T03:04:05.000Z)");
    // The second a equals the first and is not added, which leaves two rows.
    QSet<SyncCursor> set{a, b, a};
    EXPECT_EQ(set.size(), 2);
}

// Setting a cursor again replaces its row, text and time together.
TEST(AppDatabaseTest, CursorsKeepOneRowPerKey)
{
    LocalDatabaseFolder folder;
    auto db = folder.open(std::nullopt);
    const QDateTime first(QDate(2025, 1, 1), QTime(9, 0), Qt::LocalTime);
    const QDateTime second(QDate(2025, 1, 2), QTime(9, 0), Qt::LocalTime);
    EXPECT_EQ(runTask(db->cursorFor("products")), std::nullopt);
    runTask(db->setCursor("products", QStringLiteral("a"), first));
    runTask(db->setCursor("products", QStringLiteral("b"), second));
    EXPECT_EQ(runTask(db->cursorFor("products")), QStringLiteral("b"));
    auto rows = runTask(db->sql().run([](sql::SqlSession& s) { return syncCursorsTable.select(s); }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].lastSyncedAt, second);

    // Storing a null cursor reads the same as having none: cursorFor gave no value before the
    // first call too.
    runTask(db->setCursor("products", std::nullopt, std::nullopt));
    EXPECT_EQ(runTask(db->cursorFor("products")), std::nullopt);
}

namespace {

// Takes both arguments by value because the caller may wait for the task much later. The function
// inside refers to name, which lives in the coroutine until the work is done.
QCoro::Task<> storeProduct(std::shared_ptr<AppDatabase> db, QString name)
{
    co_await db->sql().run([&](sql::SqlSession& s) {
        productsTable.insert(s, ProductsCompanion{.uuid = name, .name = name,
                                                  .updatedAtLocal = QDateTime::currentDateTime(),
                                                  .syncStatus = SyncStatus::synced});
    });
}

// The product names in a file, read through a connection of the test's own.
QStringList productNames(const QString& path)
{
    QStringList out;
    sql::SqliteConnection c;
    c.open(path);
    // Sorted by name, so the expected lists are alphabetical and say nothing about which row was
    // written first.
    for (const auto& row : c.run("SELECT name FROM products ORDER BY name").rows)
        out.append(std::get<QString>(row.at(0)));
    return out;
}

}  // namespace

TEST(AppDatabaseTest, TheDatabaseFollowsTheRestaurantAndNeverMixesRows)
{
    // Declared before the container, so the folder outlasts the databases opened in it.
    tillora::test::DecidedSupportFolder support;
    state::Container container({initialTenantSlugProvider.overrideWithValue(QStringLiteral("north"))});
    auto north = container.read(appDatabaseProvider);
    // Issued before the change: it still lands in north's file.
    auto pending = storeProduct(north, QStringLiteral("north tea"));

    // Selecting another restaurant retires north's database, but the pointer held here keeps the
    // object alive for the checks below.
    container.notifier(tenantSlugProvider)->select(QStringLiteral("south"));
    auto south = container.read(appDatabaseProvider);
    ASSERT_NE(north, south);
    runTask(storeProduct(south, QStringLiteral("south tea")));
    runTask(std::move(pending));
    // The old database is closed once its work is done; nothing more reaches
    // north's file through it.
    ASSERT_TRUE(tillora::test::waitUntil([&] { return north->sql().isClosed(); }));
    // A closed database refuses work with its own error instead of opening its file again.
    EXPECT_THROW(runTask(storeProduct(north, QStringLiteral("late"))), sql::SqlClosedError);
    runTask(north->close());  // ends when the holder's close has closed the file
    runTask(south->close());

    EXPECT_EQ(productNames(support.filePath("tillora_north.sqlite")), QStringList{"north tea"});
    EXPECT_EQ(productNames(support.filePath("tillora_south.sqlite")), QStringList{"south tea"});
}

// Back to a restaurant while its old database still has work: the new one
// opens the file only once the old one has closed it.
TEST(AppDatabaseTest, ComingBackToARestaurantWaitsForItsOldDatabase)
{
    tillora::test::DecidedSupportFolder support;
    state::Container container({initialTenantSlugProvider.overrideWithValue(QStringLiteral("north"))});
    auto first = container.read(appDatabaseProvider);
    // Started but not waited for, so north still has work under way when the restaurant changes.
    auto pending = storeProduct(first, QStringLiteral("first tea"));
    container.notifier(tenantSlugProvider)->select(QStringLiteral("south"));
    // The slug is north again, but its first database has been retired, so the read below must
    // give a new object for the same file.
    container.notifier(tenantSlugProvider)->select(QStringLiteral("north"));
    auto second = container.read(appDatabaseProvider);
    ASSERT_NE(first, second);
    // Waited for before the pending task on purpose: the second database has to hold back by
    // itself until the first has closed the file.
    runTask(storeProduct(second, QStringLiteral("second tea")));
    runTask(std::move(pending));
    // Checked without waiting. The second store has finished, and it could not begin before the
    // first database was closed.
    EXPECT_TRUE(first->sql().isClosed());
    runTask(second->close());

    EXPECT_EQ(productNames(support.filePath("tillora_north.sqlite")), (QStringList{"first tea", "second tea"}));
}

namespace {

// Keeps a database's worker busy until `release` is set.
QCoro::Task<> holdWorker(std::shared_ptr<AppDatabase> db, std::shared_ptr<std::atomic<bool>> release)
{
    co_await db->sql().run([&](sql::SqlSession&) {
        // The flag is atomic because the test sets it while the worker reads it. Until it is set
        // the database can't finish this work, and so can't finish closing.
        while (!release->load())
            std::this_thread::yield();
    });
}

}  // namespace

// The record of databases still closing belongs to one container: another
// container (another role, another test) never waits for it.
TEST(AppDatabaseTest, ADatabaseClosingInOneContainerHoldsNoOtherContainerBack)
{
    tillora::test::DecidedSupportFolder support;
    state::Container busy({initialTenantSlugProvider.overrideWithValue(QStringLiteral("north"))});
    auto held = busy.read(appDatabaseProvider);
    // Creates the file and its tables before the worker is blocked, so the other container finds a
    // finished database.
    runTask(storeProduct(held, QStringLiteral("first tea")));
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Has to start before the restaurant changes; otherwise north could close at once and there
    // would be nothing to wait for.
    auto holding = holdWorker(held, release);
    busy.notifier(tenantSlugProvider)->select(QStringLiteral("south"));
    auto south = busy.read(appDatabaseProvider);  // north starts closing, its worker still busy
    ASSERT_NE(south, held);

    // Uses the same support folder and slug, so its database opens the very file that the first
    // container has not closed yet.
    state::Container other({initialTenantSlugProvider.overrideWithValue(QStringLiteral("north"))});
    auto own = other.read(appDatabaseProvider);
    // The ten second limit turns a wait for the other container into a failure, since the held
    // worker is not released until after this call.
    EXPECT_NO_THROW(runTask(storeProduct(own, QStringLiteral("other tea")), std::chrono::seconds(10)))
        << "the other container's database opens at once";

    // Must come before held->close() below, which would otherwise wait for a worker that is never
    // let go.
    release->store(true);
    runTask(std::move(holding));
    runTask(held->close());  // ends when the holder's close has closed the file
    runTask(own->close());
    runTask(south->close());
    // Both rows are in the one file, although two databases of different containers wrote them.
    EXPECT_EQ(productNames(support.filePath("tillora_north.sqlite")), (QStringList{"first tea", "other tea"}));
}
