#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>

#include "data/local/app_database.h"
#include "data/local/order_items_table.h"
#include "data/local/orders_table.h"
#include "data/local/payments_table.h"
#include "latency_counters.h"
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
    const QString order = newId();
    const QDateTime now = QDateTime::currentDateTime();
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
    const QString folder = dir.path();
    return DatabaseLocation{.restaurantCode = QStringLiteral("bench"), .folder = [folder] { return folder; }};
}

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
BENCHMARK(BM_TransactionThroughWorker)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same statements on the bare connection, on the calling thread: what
// SQLite itself costs.
void BM_TransactionOnBareConnection(benchmark::State& state)
{
    QTemporaryDir dir;
    {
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
        session.begin();
        writeSale(session);
        session.commit();
        latency.stop();
    }
    latency.report(state);
}
BENCHMARK(BM_TransactionOnBareConnection)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
