/*
 * Drives SqlDatabase against real files in temporary folders: calls are queued to its worker, and
 * the tests wait for their tasks with runTask or for watch deliveries with waitUntil. They check
 * the order of statements, transactions, what is retried after a failed start, when watches
 * refresh, and closing. Several tests start many tasks before waiting for the first, because the
 * queueing itself is under test. A second SqlDatabase on the same file is opened after the first
 * was closed, to see what really reached the disk.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QDir>
#include <QTemporaryDir>

#include "async/manual_clock.h"
#include "sql/sql_database.h"
#include "support/counted_row.h"
#include "support/run_task.h"

using namespace tillora::sql;
using tillora::test::runTask;
using tillora::test::waitUntil;

namespace {

// Takes the path by value so that the coroutine frame owns it; a reference could dangle if the
// task outlived the caller's string.
QCoro::Task<QString> fixedPath(QString path)
{
    co_return path;
}

// Owns the folder the database lives in, which is removed with the Fixture. Tests therefore
// declare it before the SqlDatabase, so that it is destroyed after it.
struct Fixture {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("test.sqlite")); }

    SqlDatabaseOptions options(SqlSchema schema = {}) const
    {
        SqlDatabaseOptions o;
        const QString file = path();
        // Captures the path, not this, so the options stay usable when the Fixture that made them
        // is gone.
        o.locate = [file](SqlDatabase) { return fixedPath(file); };
        o.setupStatements = {QStringLiteral("PRAGMA journal_mode = WAL;")};
        // A schema without a create function counts as not given and is replaced by notesSchema(),
        // whatever its version or upgrade say.
        o.schema = schema.create ? schema : notesSchema();
        // Watches refresh without a pause unless a test sets its own delay.
        o.watchDelay = std::chrono::milliseconds(0);
        return o;
    }

    static SqlSchema notesSchema()
    {
        // Two tables, so that a test can write to one that the watched query does not read.
        SqlSchema schema;
        schema.version = 1;
        schema.create = [](SqlSession& s) {
            s.execute(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"));
            s.execute(QStringLiteral("CREATE TABLE other (id INTEGER PRIMARY KEY)"));
        };
        return schema;
    }
};

QCoro::Task<qint64> countNotes(SqlDatabase db)
{
    co_return co_await db.run([](SqlSession& s) {
        // COUNT(*) gives one row even for an empty table, so the result can be dereferenced
        // unchecked.
        return std::get<qint64>(s.selectOne(QStringLiteral("SELECT COUNT(*) FROM notes"))->at(0));
    });
}

QCoro::Task<> addNote(SqlDatabase db, QString body)
{
    // The lambda runs on the worker but may refer to body: body lives in this coroutine's frame,
    // which stays suspended until the statement is done.
    co_await db.run([&](SqlSession& s) {
        s.execute(QStringLiteral("INSERT INTO notes (body) VALUES (?)"), {body});
    });
}

}  // namespace

TEST(SqlDatabase, ValuesAreBoundNeverSpliced)
{
    Fixture f;
    SqlDatabase db(f.options());
    // Spliced into the INSERT, this would end the literal and drop the table. Bound, it comes back
    // character for character and the table still counts one row.
    const QString hostile = QStringLiteral("x'); DROP TABLE notes; --");
    runTask(addNote(db, hostile));
    auto body = runTask(db.run([](SqlSession& s) {
        return std::get<QString>(s.selectOne(QStringLiteral("SELECT body FROM notes"))->at(0));
    }));
    EXPECT_EQ(body, hostile);
    EXPECT_EQ(runTask(countNotes(db)), 1);
}

TEST(SqlDatabase, EveryStatementRunsOnTheWorkerInTheOrderIssued)
{
    Fixture f;
    SqlDatabase db(f.options());
    const auto uiThread = std::this_thread::get_id();
    // Atomic because the worker writes it and the test's thread reads it.
    std::atomic<bool> onUiThread{false};

    // Started one after the other without waiting; the worker keeps the order.
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 50; ++i)
        writes.push_back(addNote(db, QString::number(i)));
    // Issued as the 51st call while the writes may still be waiting. It sees all 50 rows because
    // the queue is served in order, and ids rise with each insert, so ORDER BY id shows the order
    // in which they ran.
    auto bodies = runTask(db.run([&](SqlSession& s) {
        onUiThread = std::this_thread::get_id() == uiThread;
        QStringList out;
        for (const auto& row : s.select(QStringLiteral("SELECT body FROM notes ORDER BY id")))
            out.append(std::get<QString>(row.at(0)));
        return out;
    }));
    // Waiting for each write also brings out an exception that one of them may have ended with.
    for (auto& write : writes)
        runTask(std::move(write));
    EXPECT_FALSE(onUiThread);
    ASSERT_EQ(bodies.size(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(bodies[i], QString::number(i));
}

TEST(SqlDatabase, TransactionCommitsWholeOrRollsBackWhole)
{
    Fixture f;
    SqlDatabase db(f.options());
    runTask(db.transaction([](SqlSession& s) {
        s.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('a')"));
        s.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('b')"));
    }));
    EXPECT_EQ(runTask(countNotes(db)), 2);

    // The callback's own exception reaches the caller with its type kept, and row 'c' goes with
    // the rollback, so the count stays at 2.
    EXPECT_THROW(runTask(db.transaction([](SqlSession& s) {
                     s.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('c')"));
                     throw std::runtime_error("the sale engine changed its mind");
                 })),
                 std::runtime_error);
    EXPECT_EQ(runTask(countNotes(db)), 2);

    // A failing statement inside: SQLite's error comes out, nothing stays.
    EXPECT_THROW(runTask(db.transaction([](SqlSession& s) {
                     // This insert succeeds by itself; the next repeats primary key 100 and fails.
                     // If the first stayed, the count would be 3.
                     s.execute(QStringLiteral("INSERT INTO notes (id, body) VALUES (100, 'd')"));
                     s.execute(QStringLiteral("INSERT INTO notes (id, body) VALUES (100, 'e')"));
                 })),
                 SqlError);
    EXPECT_EQ(runTask(countNotes(db)), 2);
    // The connection is usable afterwards, outside any transaction.
    runTask(addNote(db, QStringLiteral("after")));
    EXPECT_EQ(runTask(countNotes(db)), 3);
}

TEST(SqlDatabase, TransactionsNeverInterleave)
{
    Fixture f;
    SqlDatabase db(f.options());
    // Each transaction reads the count and writes count + 1; interleaving
    // would make two of them write the same value.
    std::vector<QCoro::Task<>> tasks;
    for (int i = 0; i < 40; ++i) {
        tasks.push_back(db.transaction([](SqlSession& s) {
            // The first transaction sees 0 and writes id 1, the last sees 39 and writes id 40. Two
            // that saw the same count would collide on the primary key, and runTask would throw.
            const qint64 n = std::get<qint64>(s.selectOne(QStringLiteral("SELECT COUNT(*) FROM notes"))->at(0));
            s.execute(QStringLiteral("INSERT INTO notes (id, body) VALUES (?, 'x')"), {n + 1});
        }));
    }
    for (auto& task : tasks)
        runTask(std::move(task));
    EXPECT_EQ(runTask(countNotes(db)), 40);
}

TEST(SqlDatabase, LocateFailureIsKeptForTheRun)
{
    int calls = 0;
    SqlDatabaseOptions options;
    options.locate = [&calls](SqlDatabase) -> QCoro::Task<QString> {
        ++calls;
        throw std::runtime_error("no folder");
        // Never reached, but it makes the lambda a coroutine, so the exception is stored in the
        // returned task instead of leaving the call to locate directly.
        co_return QString();
    };
    SqlDatabase db(options);
    // Every run fails with the error of the first: locate is called once, not three times.
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(runTask(db.run([](SqlSession&) { return 1; })), std::runtime_error);
    EXPECT_EQ(calls, 1);
}

TEST(SqlDatabase, FailedOpenIsTriedAgainByTheNextCall)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("later"));
    // The temporary Fixture and its folder are gone after this statement. That is fine here, as
    // locate is replaced below and nothing else in the options depends on the folder.
    SqlDatabaseOptions options = Fixture().options();
    const QString file = folder + QStringLiteral("/db.sqlite");
    options.locate = [file](SqlDatabase) { return fixedPath(file); };
    SqlDatabase db(options);
    // SQLite creates a missing file but not a missing folder, so the open fails. Unlike a failed
    // locate, this is not remembered: once the folder exists, the same SqlDatabase works.
    EXPECT_THROW(runTask(countNotes(db)), SqlError);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(runTask(countNotes(db)), 0);
}

TEST(SqlDatabase, FailedUpgradeKeepsTheOldVersionAndIsKeptForTheRun)
{
    Fixture f;
    {
        SqlDatabase v1(f.options());
        runTask(addNote(v1, QStringLiteral("kept")));
        // Finish and close version 1 before another SqlDatabase opens the same file.
        runTask(v1.close());
    }
    SqlSchema broken;
    broken.version = 2;
    // Does nothing, since the file already has its tables, but must be set: without it options()
    // would put the version 1 schema in place of this one.
    broken.create = [](SqlSession&) {};
    int upgrades = 0;
    broken.upgrade = [&upgrades](SqlSession& s, int from) {
        ++upgrades;
        EXPECT_EQ(from, 1);
        // Succeeds, so the table really has a third column until the bad statement below fails the
        // upgrade.
        s.execute(QStringLiteral("ALTER TABLE notes ADD COLUMN extra TEXT"));
        s.execute(QStringLiteral("this is not SQL"));
    };
    {
        SqlDatabase v2(f.options(broken));
        EXPECT_THROW(runTask(countNotes(v2)), SqlError);
        EXPECT_THROW(runTask(countNotes(v2)), SqlError);
        EXPECT_EQ(upgrades, 1) << "a failed version check is not retried within the run";
        runTask(v2.close());
    }
    // Opens with the version 1 schema again. user_version must still be 1 and notes must have its
    // two columns, id and body; a kept ALTER would make three.
    SqlDatabase again(f.options());
    auto state = runTask(again.run([](SqlSession& s) {
        const auto version = std::get<qint64>(s.selectOne(QStringLiteral("PRAGMA user_version"))->at(0));
        const auto columns = s.select(QStringLiteral("PRAGMA table_info(notes)")).size();
        return std::make_pair(version, columns);
    }));
    EXPECT_EQ(state.first, 1);
    EXPECT_EQ(state.second, 2u) << "the half-run upgrade's ALTER was rolled back";
    EXPECT_EQ(runTask(countNotes(again)), 1);
}

TEST(SqlDatabase, WatchDeliversAtOnceAndOnceAfterABurstOfWrites)
{
    Fixture f;
    SqlDatabase db(f.options());
    std::vector<qint64> seen;
    auto watch = db.watch<qint64>(
        [](SqlSession& s) {
            return std::get<qint64>(s.selectOne(QStringLiteral("SELECT COUNT(*) FROM notes"))->at(0));
        },
        [&seen](const qint64& n) { seen.push_back(n); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0], 0);

    // Twenty writes issued in one go.
    std::vector<QCoro::Task<>> writes;
    // All twenty are issued before the test waits for one, so the watch should fold them into a
    // single refresh.
    for (int i = 0; i < 20; ++i)
        writes.push_back(addNote(db, QStringLiteral("n")));
    for (auto& write : writes)
        runTask(std::move(write));
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    // A write to a table the query does not read, then a round trip so any
    // refresh it caused would have arrived.
    runTask(db.run([](SqlSession& s) { s.execute(QStringLiteral("INSERT INTO other DEFAULT VALUES")); }));
    runTask(countNotes(db));
    QCoreApplication::processEvents();
    // Exactly two deliveries: an intermediate count such as 7, or a repeated 20 after the write to
    // other, would show up here.
    EXPECT_EQ(seen, (std::vector<qint64>{0, 20}));

    // A rolled-back transaction changes nothing and refreshes nothing.
    EXPECT_ANY_THROW(runTask(db.transaction([](SqlSession& s) {
        s.execute(QStringLiteral("INSERT INTO notes (body) VALUES ('x')"));
        throw std::runtime_error("no");
    })));
    // This write must cause the third delivery. Had the rollback refreshed the watch, a count of
    // 20 would have come third and the check for 21 would fail.
    runTask(addNote(db, QStringLiteral("last")));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.back(), 21);

    watch.cancel();
    runTask(addNote(db, QStringLiteral("after cancel")));
    // A round trip through the worker, then the event loop, gives a refresh that ignored the
    // cancel time to arrive.
    runTask(countNotes(db));
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 3u);
}

TEST(SqlDatabase, WatchWithADelayStillRefreshesOnce)
{
    Fixture f;
    auto options = f.options();
    options.watchDelay = std::chrono::milliseconds(30);
    SqlDatabase db(options);
    int deliveries = 0;
    // No count is negative, so -1 means that nothing was delivered yet.
    qint64 last = -1;
    auto watch = db.watch<qint64>(
        [](SqlSession& s) {
            return std::get<qint64>(s.selectOne(QStringLiteral("SELECT COUNT(*) FROM notes"))->at(0));
        },
        [&](const qint64& n) {
            ++deliveries;
            last = n;
        });
    ASSERT_TRUE(waitUntil([&] { return deliveries == 1; }));
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 10; ++i)
        writes.push_back(addNote(db, QStringLiteral("n")));
    // Waits for the final count first. The initial 0 and one refresh with 10 make two deliveries;
    // a refresh halfway would make three.
    ASSERT_TRUE(waitUntil([&] { return last == 10; }));
    EXPECT_EQ(deliveries, 2);
    for (auto& write : writes)
        runTask(std::move(write));
}

// The pause after a write paces the layer's own work on real time: a test
// whose clock stands still still sees the refresh.
TEST(SqlDatabase, WatchDelayRunsOnRealTimeNotOnTheInjectedClock)
{
    // Stays in place for the whole test and is not advanced, so a watch delay measured on it would
    // never end and the last wait would time out.
    tillora::ManualClock clock;
    Fixture f;
    auto options = f.options();
    options.watchDelay = std::chrono::milliseconds(16);
    SqlDatabase db(options);
    qint64 last = -1;
    auto watch = db.watch<qint64>(
        [](SqlSession& s) {
            return std::get<qint64>(s.selectOne(QStringLiteral("SELECT COUNT(*) FROM notes"))->at(0));
        },
        [&](qint64 n) { last = n; });
    ASSERT_TRUE(waitUntil([&] { return last == 0; }));
    runTask(addNote(db, QStringLiteral("n")));
    EXPECT_TRUE(waitUntil([&] { return last == 1; }));
}

TEST(SqlDatabase, AWatchHandsItsRowsOverWithoutCopyingThem)
{
    Fixture f;
    SqlDatabase db(f.options());
    for (int i = 0; i < 50; ++i)
        runTask(addNote(db, QStringLiteral("n")));
    using tillora::test::CountedRow;
    // The counter is static and shared by every user of CountedRow, so it starts from zero here.
    CountedRow::copies = 0;
    std::vector<CountedRow> kept;
    // The callback takes the vector by value and moves it into kept; with a const reference,
    // keeping the rows would mean copying them.
    auto watch = db.watch<std::vector<CountedRow>>(
        [](SqlSession& s) {
            // The vector grows as rows are added, and growth copies elements whose move
            // constructor may throw. CountedRow needs a noexcept move for the count to stay 0.
            std::vector<CountedRow> rows;
            for (const auto& row : s.select(QStringLiteral("SELECT id FROM notes")))
                rows.emplace_back(std::get<qint64>(row.at(0)));
            return rows;
        },
        [&](std::vector<CountedRow> rows) { kept = std::move(rows); });
    ASSERT_TRUE(waitUntil([&] { return kept.size() == 50; }));
    EXPECT_EQ(CountedRow::copies, 0);
}

TEST(SqlDatabase, CloseLetsEarlierCallsFinishAndRefusesLaterOnes)
{
    Fixture f;
    SqlDatabase db(f.options());
    // The order matters: the write is issued, then close(), then the count. Closing takes effect
    // when close() is called, not when its task is awaited, so the count is refused while the
    // earlier write still completes.
    auto write = addNote(db, QStringLiteral("before close"));
    auto closing = db.close();
    EXPECT_THROW(runTask(countNotes(db)), SqlClosedError);
    runTask(std::move(write));
    runTask(std::move(closing));

    // A new SqlDatabase on the same file shows that the write was stored before the close.
    SqlDatabase reopened(f.options());
    EXPECT_EQ(runTask(countNotes(reopened)), 1);
}
