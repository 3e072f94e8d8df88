// A backup of a large till database: how long it takes, how much memory it
// takes (it should not grow with the file), the longest time the event loop
// stood still meanwhile, and how long a sale stored during the snapshot
// waits for the database's worker.
//   build/bench/backup_bench --benchmark_filter='BM_Backup/1024'
// The argument is the database's size in MiB.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include "async/detached_task.h"
#include "data/backup/backup_service.h"
#include "data/local/app_database.h"
#include "data/local/orders_table.h"
#include "support/run_task.h"
#include "support/scripted_file_dialogs.h"

using namespace tillora;
using tillora::test::runTask;

namespace {

// Resident memory now, from /proc.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field counts resident pages, taken as 4 KiB each: 25,600 pages make 100 MiB. A
    // file that cannot be read or has too few fields gives 0.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Sales with a register checkout of 4 KiB each until the file holds `mib`.
void fill(const AppDatabase& db, qint64 mib)
{
    const QString checkout = QStringLiteral("{\"note\":\"%1\"}").arg(QString(4000, QLatin1Char('x')));
    // Reckons 4,200 bytes per row, a little over the 4,011 characters of checkout text. For 64 MiB
    // that makes 15,978 rows.
    const qint64 rows = mib * 1024 * 1024 / 4200;
    const QDateTime when = QDateTime::currentDateTime();
    for (qint64 done = 0; done < rows;) {
        // Caps each transaction at 20,000 rows. At 1024 MiB the 255,652 rows take twelve full
        // batches and a last one of 15,652.
        const qint64 batch = std::min<qint64>(20000, rows - done);
        runTask(db.sql().transaction([&](sql::SqlSession& s) {
                    for (qint64 i = 0; i < batch; ++i)
                        ordersTable.insert(s, OrdersCompanion{.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                              .total = 12.5, .orderDate = when,
                                                              .registerCheckout = std::optional<QString>(checkout),
                                                              .updatedAtLocal = when,
                                                              .syncStatus = SyncStatus::pendingPush});
                }),
                std::chrono::minutes(10));
        done += batch;
    }
    // Moves the write-ahead log into the main file and empties it, so the file size read after
    // fill covers all the rows. SQLite refuses a checkpoint inside a write transaction, so this
    // goes through run instead of transaction.
    runTask(db.sql().run([](sql::SqlSession& s) { s.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }));
}

// Started detached, so it shares ownership of the database. The target of waitedMs must stay valid
// until the sale is stored, which BM_Backup ensures by waiting for it.
QCoro::Task<> storeSale(std::shared_ptr<AppDatabase> db, double* waitedMs)
{
    QElapsedTimer waited;
    // Starts before the transaction is queued, so the result covers the wait for the worker, the
    // insert and the return to this thread.
    waited.start();
    co_await db->sql().transaction([](sql::SqlSession& s) {
        const QDateTime now = QDateTime::currentDateTime();
        ordersTable.insert(s, OrdersCompanion{.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                              .orderDate = now, .updatedAtLocal = now,
                                              .syncStatus = SyncStatus::pendingPush});
    });
    *waitedMs = double(waited.nsecsElapsed()) / 1e6;
}

void BM_Backup(benchmark::State& state)
{
    const qint64 mib = state.range(0);
    QTemporaryDir dir;
    const QString folder = dir.path();
    auto db = std::make_shared<AppDatabase>(
        openConnection(DatabaseLocation{.restaurantCode = QStringLiteral("bench"), .folder = [folder] { return folder; }}));
    fill(*db, mib);
    const qint64 databaseBytes = QFileInfo(dir.filePath(QStringLiteral("tillora_bench.sqlite"))).size();

    double longestStallMs = 0;
    double peakGrowthMiB = 0;
    double saleWaitMs = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Holds both the finished zip and the temporary files, apart from the database's folder,
        // and goes away with the iteration.
        QTemporaryDir out;
        auto dialogs = std::make_shared<test::ScriptedFileDialogs>();
        // Answers the save dialog in advance, so that the backup runs with nobody there to choose
        // a file.
        dialogs->choose(out.filePath(QStringLiteral("bench.zip")));
        BackupPlaces places = BackupPlaces::system();
        const QString temp = out.path();
        places.temporaryFolder = [temp] { return temp; };
        auto service = std::make_shared<BackupService>(db, QStringLiteral("bench"), dialogs, std::move(places));

        // A 1 ms tick on the event loop: the longest gap between two ticks is
        // the longest the loop stood still.
        const double before = residentMiB();
        // Starts at the level after seeding, so the reported growth leaves out memory that was in
        // use before the backup.
        double peak = before;
        QElapsedTimer sinceTick;
        sinceTick.start();
        double stall = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // If a handler holds the loop for 40 ms, the next tick comes late and records about
            // 40. Memory is sampled on the same ticks.
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
            peak = std::max(peak, residentMiB());
        });
        tick.start();
        // Stays at -1 until the sale is stored. Elapsed time cannot be negative, so a value of
        // zero or more means done.
        double waited = -1;
        BackupService::ProgressListener listener = [&](BackupProgress progress) {
            // A sale a moment after the snapshot began queues behind it.
            if (progress.stage == BackupStage::snapshot)
                QTimer::singleShot(20, [&] { runDetached(storeSale(db, &waited), QStringLiteral("bench sale")); });
        };
        QElapsedTimer wall;
        wall.start();
        // The event loop runs while this waits, which lets the ticks and the delayed sale happen
        // during the backup.
        const auto result = runTask(service->createBackup(std::move(listener)), std::chrono::minutes(30));
        seconds = double(wall.nsecsElapsed()) / 1e9;
        // The sale may finish after the backup. Its pointer leads to waited on this stack frame,
        // so the iteration must not end before the value is written.
        test::waitUntil([&] { return waited >= 0; }, std::chrono::minutes(5));
        tick.stop();
        if (!result)
            state.SkipWithError("no backup");
        // These are overwritten, not added up, which suits the single iteration registered below.
        longestStallMs = stall;
        peakGrowthMiB = peak - before;
        saleWaitMs = waited;
    }
    state.counters["database_mib"] = double(databaseBytes) / (1024.0 * 1024.0);
    state.counters["wall_s"] = seconds;
    state.counters["mib_per_s"] = double(databaseBytes) / (1024.0 * 1024.0) / seconds;
    state.counters["peak_rss_growth_mib"] = peakGrowthMiB;
    state.counters["longest_loop_stall_ms"] = longestStallMs;
    state.counters["sale_wait_ms"] = saleWaitMs;
    runTask(db->close());
}
// One iteration per size, since a single backup is long enough to time. Sizes growing fourfold
// show whether memory grows with the file.
BENCHMARK(BM_Backup)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
