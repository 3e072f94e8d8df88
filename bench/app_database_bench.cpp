/*
 * Measures storing a sale, pulling 10,000 products and reading the product list through the app's
 * database layer, with baselines that run comparable work on the calling thread. Each benchmark
 * works in a temporary folder that is declared before the database, so the database is closed
 * before the folder is removed. The baselines need the app to create the file first, because they
 * open it by path and rely on its schema. Calls that go through the worker are coroutines, and
 * runTask drives them to their end from the benchmark's thread. Setup, seeding and warm-up come
 * before the clock starts.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>

#include "async/clock.h"
#include "data/local/app_database.h"
#include "data/local/order_items_table.h"
#include "data/local/orders_table.h"
#include "data/local/payments_table.h"
#include "data/local/products_table.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/product_repository.h"
#include "latency_counters.h"
#include "sql/sql_types.h"
#include "sql/sqlite_connection.h"
#include "support/run_task.h"

using namespace tillora;

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One sale's rows: the order, ten lines, two tenders (13 rows), written with
// the statements the app uses.
void writeSale(sql::SqlSession& s)
{
    // Opens no transaction itself: callers wrap it, so the 13 inserts commit together. The lines
    // and tenders carry this id, and a new one per call lets the loops add order after order
    // without repeating it.
    const QString order = newId();
    const QDateTime now = QDateTime::currentDateTime();
    // The amounts agree with the rows below: ten lines of 5.0 make 50.0, and two tenders of 25.0
    // pay it.
    ordersTable.insert(s, OrdersCompanion{.uuid = order, .currency = QStringLiteral("USD"), .subtotal = 50.0,
                                          .total = 50.0, .orderDate = now, .branchId = qint64(1),
                                          .updatedAtLocal = now, .syncStatus = SyncStatus::pendingPush});
    for (int i = 0; i < 10; ++i)
        orderItemsTable.insert(s, OrderItemsCompanion{.uuid = newId(), .orderUuid = order,
                                                      .productUuid = std::optional<QString>(newId()),
                                                      .name = std::optional<QString>(QStringLiteral("Tea")),
                                                      .quantity = 1.0, .unitPrice = 5.0, .tax = 0.0, .total = 5.0});
    for (int i = 0; i < 2; ++i)
        paymentsTable.insert(s, PaymentsCompanion{.uuid = newId(), .orderUuid = order, .method = QStringLiteral("cash"),
                                                  .amount = 25.0, .currency = QStringLiteral("USD")});
}

DatabaseLocation benchLocation(const QTemporaryDir& dir)
{
    // The callback captures this copy of the path rather than a reference to dir, so it can still
    // be called after this function has returned.
    const QString folder = dir.path();
    return DatabaseLocation{.restaurantCode = QStringLiteral("bench"), .folder = [folder] { return folder; }};
}

// Holds db by reference across the co_await, so db must outlive the task. Callers keep it on their
// stack until runTask returns.
QCoro::Task<> saleThroughWorker(const AppDatabase& db)
{
    co_await db.sql().transaction([](sql::SqlSession& s) { writeSale(s); });
}

// The whole path a caller on the UI thread takes: hand the transaction to
// the worker, wait for it there (synchronous FULL, WAL), resume with the result.
void BM_TransactionThroughWorker(benchmark::State& state)
{
    QTemporaryDir dir;
    AppDatabase db(openConnection(benchLocation(dir)));
    // Without this warm-up the first timed iteration would also pay for creating the schema.
    test::runTask(saleThroughWorker(db));  // opens and creates the file
    bench::LatencyCounters latency;
    for (auto _ : state) {
        latency.start();
        test::runTask(saleThroughWorker(db));
        latency.stop();
    }
    latency.report(state);
    test::runTask(db.close());
}
// The inserts run on the worker's thread, which this thread's CPU time would miss, so wall time is
// what counts.
BENCHMARK(BM_TransactionThroughWorker)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same statements on the bare connection, on the calling thread: what
// SQLite itself costs.
void BM_TransactionOnBareConnection(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        // The app's database lives only in this scope: it creates the schema, stores one sale and
        // closes, leaving the file to the bare connection.
        AppDatabase db(openConnection(benchLocation(dir)));
        test::runTask(saleThroughWorker(db));
        test::runTask(db.close());
    }
    sql::SqliteConnection connection;
    connection.open(dir.filePath(QStringLiteral("tillora_bench.sqlite")));
    connection.runScript(QStringLiteral("PRAGMA journal_mode = WAL;"));
    bench::LatencyCounters latency;
    for (auto _ : state) {
        latency.start();
        sql::SqlSession session(connection);
        // Without an explicit transaction SQLite would commit each of the 13 inserts by itself,
        // and the figure could not be set beside the worker's single transaction.
        session.begin();
        writeSale(session);
        // The commit belongs inside the timed part, since that is where the transaction is made
        // durable.
        session.commit();
        latency.stop();
    }
    latency.report(state);
}
BENCHMARK(BM_TransactionOnBareConnection)->UseRealTime()->Unit(benchmark::kMicrosecond);

NewSale tenLineSale()
{
    NewSale sale;
    sale.type = QStringLiteral("takeaway");
    sale.status = QStringLiteral("completed");
    sale.currency = QStringLiteral("USD");
    sale.branchId = 1;
    sale.total = 50.0;
    for (int i = 0; i < 10; ++i)
        sale.lines.push_back(NewSaleLine{newId(), QStringLiteral("Tea"), 1, 5.0, 0.0});
    sale.tenders = {NewSaleTender{QStringLiteral("cash"), 25.0, QStringLiteral("USD")},
                    NewSaleTender{QStringLiteral("cash"), 25.0, QStringLiteral("USD")}};
    sale.checkout = Json{{"register_id", 1}, {"session_id", 1}};
    return sale;
}

// One offline sale of 10 lines and 2 tenders through createSale: number
// taken, 13 rows, one transaction on the worker, synchronous FULL.
void BM_CreateSale(benchmark::State& state)
{
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>(openConnection(benchLocation(dir)));
    OrderRepository repository(db);
    // A window of one day either side of now keeps the range valid for the whole run, whatever
    // time of day it starts.
    const QString from = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate);
    const QString until = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate);
    // The range has to be cached before the first sale, which takes its number from it. With
    // 100,000,000 serials the loop will not run out.
    test::runTask(repository.cacheNumberRanges(Json::array({Json{{"id", "r"}, {"branch_id", 1}, {"register_id", 1},
                                                                 {"from", toUtf8(from)}, {"until", toUtf8(until)},
                                                                 {"first_serial", 1}, {"last_serial", 100000000}}})));
    // Built once outside the loop, so generating the product ids is not timed.
    const NewSale sale = tenLineSale();
    bench::LatencyCounters latency;
    for (auto _ : state) {
        latency.start();
        benchmark::DoNotOptimize(test::runTask(repository.createSale(sale)));
        latency.stop();
    }
    latency.report(state);
    test::runTask(db->close());
}
BENCHMARK(BM_CreateSale)->UseRealTime()->Unit(benchmark::kMicrosecond);

Json productPage(int page, int size)
{
    Json items = Json::array();
    for (int i = 0; i < size; ++i) {
        // Pages count from zero and ids from one: page 2 of size 100 starts at 201, and its item i
        // = 5 gets 206. A hundred pages thus cover 1 to 10,000 with no gap or repeat.
        const int id = page * size + i + 1;
        items.push_back(Json{{"id", id},
                             {"uuid", toUtf8(newId())},
                             {"name", "Product " + std::to_string(id)},
                             {"price", "4.50"},
                             {"sku", "SKU-" + std::to_string(id)},
                             {"updated_at", "2025-01-01T10:00:00.000000Z"}});
    }
    return items;
}

using Pages = std::vector<std::vector<Json>>;

// The uuids are random, so two calls give different catalogs. Each benchmark calls this once and
// reuses the result in all its iterations.
Pages hundredPages()
{
    Pages pages;
    for (int page = 0; page < 100; ++page) {
        const Json items = productPage(page, 100);
        pages.emplace_back(items.begin(), items.end());
    }
    return pages;
}

// Takes the pages by value because it moves each one out, and because the coroutine's own copy
// stays alive between awaits. The repository is only referenced and must outlive the task.
QCoro::Task<> applyPages(const ProductRepository& repository, Pages pages)
{
    // As the pull does: one page after the other, each in one transaction,
    // its items handed over as they came.
    for (auto& page : pages)
        co_await repository.upsertPageFromServer(std::move(page));
}

// The counter multiplies 10,000 by the iterations, divides by the elapsed time and inverts, which
// gives seconds per item. Three iterations in 6 s give 6 / 30,000 = 0.0002 s, printed with an SI
// prefix as 200us. It holds only for benchmarks that handle 10,000 items per iteration.
void perItemCounter(benchmark::State& state)
{
    state.counters["per_item_us"] =
        benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}

// 10,000 products from 100 pages of 100 into an empty table, through the
// repository on the worker (lookup, checks, insert).
void BM_PullTenThousandProducts(benchmark::State& state)
{
    const Pages pages = hundredPages();
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder per iteration keeps the table empty at the start. On a second pass over the
        // same file the uuids would already exist, and the pull would update instead of insert.
        QTemporaryDir dir;
        auto db = std::make_shared<AppDatabase>(openConnection(benchLocation(dir)));
        ProductRepository repository(db);
        // An empty block makes the worker open the file and create the schema while the clock is
        // paused.
        test::runTask(db->sql().run([](sql::SqlSession&) {}));
        // applyPages consumes its argument, so each iteration needs its own copy, made before the
        // clock resumes.
        Pages received = pages;
        state.ResumeTiming();
        test::runTask(applyPages(repository, std::move(received)), std::chrono::minutes(10));
        state.PauseTiming();
        test::runTask(db->close());
        state.ResumeTiming();
    }
    perItemCounter(state);
}
BENCHMARK(BM_PullTenThousandProducts)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A file made by the app (schema, WAL), opened raw with SQLite's own API.
struct RawFile {
    // The app creates the file and closes it before the raw handle opens, so the schema is in
    // place. Without the CREATE flag SQLite opens only an existing file, and NOMUTEX means the
    // handle must not be used by two threads at once.
    RawFile()
    {
        AppDatabase app(openConnection(benchLocation(dir)));
        test::runTask(app.sql().run([](sql::SqlSession&) {}));
        test::runTask(app.close());
        sqlite3_open_v2(dir.filePath(QStringLiteral("tillora_bench.sqlite")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        exec("PRAGMA journal_mode = WAL");
    }
    // Runs before the member dir is destroyed, so the handle is closed while the folder still
    // exists.
    ~RawFile() { sqlite3_close_v2(db); }
    void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    QTemporaryDir dir;
    sqlite3* db = nullptr;
};

// The baseline: the same rows with the same values inserted raw, one
// transaction per page, no lookups and no checks.
void BM_PullTenThousandProductsRaw(benchmark::State& state)
{
    const Pages pages = hundredPages();
    // Formatted once and kept for the whole function, because the statement binds a pointer to its
    // bytes without copying them.
    const QByteArray now = sql::dateTimeToSqlText(QDateTime::currentDateTime()).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        RawFile file;
        state.ResumeTiming();
        sqlite3_stmt* insert = nullptr;
        // Prepared once per file and reused for all 10,000 rows, so parsing the SQL hardly weighs
        // on the time per item.
        sqlite3_prepare_v2(file.db,
                           "INSERT INTO products (uuid, server_id, name, sku, price, updated_at, updated_at_local, "
                           "sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, 'synced')",
                           -1, &insert, nullptr);
        for (const auto& page : pages) {
            // One transaction per page makes 100 commits, the same number as the pull it is
            // compared with.
            file.exec("BEGIN");
            for (const Json& item : page) {
                const std::string uuid = item["uuid"], name = item["name"], sku = item["sku"];
                // TRANSIENT makes SQLite copy the text. Bindings survive sqlite3_reset, so a plain
                // pointer would remain bound after these strings end with the loop body.
                sqlite3_bind_text(insert, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert, 2, item["id"].get<qint64>());
                sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 4, sku.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(insert, 5, std::stod(item["price"].get<std::string>()));
                sqlite3_bind_text(insert, 6, "2025-01-01T10:00:00.000Z", -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 7, now.constData(), static_cast<int>(now.size()), SQLITE_STATIC);
                sqlite3_step(insert);
                // A statement that has been stepped must be reset before it can be bound again for
                // the next item.
                sqlite3_reset(insert);
            }
            file.exec("COMMIT");
        }
        // Must come before file is destroyed: sqlite3_close_v2 keeps a connection alive while it
        // still has statements.
        sqlite3_finalize(insert);
    }
    perItemCounter(state);
}
BENCHMARK(BM_PullTenThousandProductsRaw)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The rows are built and dropped inside the block on the worker. Only their count comes back, so
// the figure leaves out handing the list to the caller.
QCoro::Task<std::size_t> readProductList(const AppDatabase& db)
{
    co_return co_await db.sql().run(
        [](sql::SqlSession& s) { return productsTable.select(s, QStringLiteral("WHERE \"deleted_at\" IS NULL")).size(); });
}

void seedTenThousandProducts(const AppDatabase& db)
{
    // As pulls leave them: a local time per page of 100, cloud times apart.
    test::runTask(db.sql().transaction([](sql::SqlSession& s) {
        const QDateTime start = Clock::current().now();
        const QDateTime cloudTime = QDateTime::currentDateTimeUtc();
        // Row 250 shows the spread: its local time is start plus 2 s, shared with rows 200 to 299,
        // while it was created 250 s before cloudTime and updated 250 ms after it.
        for (int i = 0; i < 10000; ++i)
            productsTable.insert(s, ProductsCompanion{.uuid = newId(), .serverId = std::optional<qint64>(i),
                                                      .name = QStringLiteral("Product %1").arg(i),
                                                      .sku = std::optional<QString>(QStringLiteral("SKU-%1").arg(i)),
                                                      .price = 4.5,
                                                      .createdAt = std::optional<QDateTime>(cloudTime.addSecs(-i)),
                                                      .updatedAt = std::optional<QDateTime>(cloudTime.addMSecs(i)),
                                                      .updatedAtLocal = start.addSecs(i / 100),
                                                      .syncStatus = SyncStatus::synced});
    }));
}

// The full product list (the query of the list stream) with 10,000 products,
// as rows of the app's type, through the worker.
void BM_ReadProductList(benchmark::State& state)
{
    QTemporaryDir dir;
    AppDatabase db(openConnection(benchLocation(dir)));
    seedTenThousandProducts(db);
    bench::LatencyCounters latency;
    for (auto _ : state) {
        latency.start();
        benchmark::DoNotOptimize(test::runTask(readProductList(db)));
        latency.stop();
    }
    latency.report(state);
    test::runTask(db.close());
}
BENCHMARK(BM_ReadProductList)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: the same query on the same rows, every column read raw with
// sqlite3_column_* on the calling thread, nothing built from it.
void BM_ReadProductListRaw(benchmark::State& state)
{
    RawFile file;
    {
        // Seeds through a second connection to the file that the raw handle already has open. The
        // rows are committed and this connection closed before the select runs.
        AppDatabase db(openConnection(benchLocation(file.dir)));
        seedTenThousandProducts(db);
        test::runTask(db.close());
    }
    sqlite3_stmt* select = nullptr;
    // The column list comes from the table object, so a column added there is read here too.
    const QByteArray sql = QStringLiteral("SELECT %1 FROM \"products\" WHERE \"deleted_at\" IS NULL")
                               .arg(productsTable.columnNames().join(u", "))
                               .toUtf8();
    sqlite3_prepare_v2(file.db, sql.constData(), -1, &select, nullptr);
    bench::LatencyCounters latency;
    for (auto _ : state) {
        latency.start();
        std::size_t rows = 0;
        // Sums something from each value read, which gives the reads a result that the compiler
        // has to keep.
        qint64 seen = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            ++rows;
            for (int i = 0, n = sqlite3_column_count(select); i < n; ++i) {
                switch (sqlite3_column_type(select, i)) {
                case SQLITE_INTEGER: seen += sqlite3_column_int64(select, i); break;
                case SQLITE_FLOAT: seen += static_cast<qint64>(sqlite3_column_double(select, i)); break;
                case SQLITE_TEXT:
                    // Text is fetched before its length, so the length is that of the UTF-8 form.
                    // An empty text still has its terminating zero to read at index 0.
                    seen += sqlite3_column_text(select, i)[0];
                    seen += sqlite3_column_bytes(select, i);
                    break;
                default: break;
                }
            }
        }
        // Rewinds the statement so that the next iteration reads from the first row again.
        sqlite3_reset(select);
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(seen);
        latency.stop();
    }
    latency.report(state);
    sqlite3_finalize(select);
}
BENCHMARK(BM_ReadProductListRaw)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, because the tasks resume through Qt's event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
