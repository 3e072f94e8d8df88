#include <gtest/gtest.h>

#include <QFile>

#include "data/local/database_file.h"
#include "data/local/products_table.h"
#include "local_database_fixture.h"
#include "power_cut_file_system.h"
#include "sql/sql_error.h"
#include "sql/sql_session.h"
#include "support/power_cut_vfs.h"

using namespace tillora;
using tillora::test::CutMode;
using tillora::test::LocalDatabaseFolder;
using tillora::test::PowerCut;
using tillora::test::runTask;

namespace {

// Fails the n-th rename (counting from 1), and optionally every rename after it.
class FailingRenames : public DatabaseFileSystem {
public:
    explicit FailingRenames(int failAt, bool failLater = false) : failAt_(failAt), failLater_(failLater) {}
    bool rename(const QString& from, const QString& to) override
    {
        ++count_;
        if (count_ == failAt_ || (failLater_ && count_ > failAt_))
            return false;
        return DatabaseFileSystem::rename(from, to);
    }

private:
    int failAt_;
    bool failLater_;
    int count_ = 0;
};

// A database of the app whose newest rows are only in its "-wal" file, as
// after a power cut: opening the main file without that log loses them.
void writeLegacyFileWithRowsInTheLog(const LocalDatabaseFolder& folder, const QString& name, const QString& product)
{
    LocalDatabaseFolder scratch;
    {
        auto db = scratch.open(std::nullopt);  // a fresh file at version 9
        runTask(db->sql().run([](sql::SqlSession&) {}));
        runTask(db->close());
    }
    sql::SqliteConnection writer;
    writer.open(scratch.path("tillora.sqlite"));
    writer.runScript(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"));
    writer.run(QStringLiteral("INSERT INTO products (uuid, name, updated_at_local, sync_status) "
                              "VALUES (?, ?, '2025-01-01T10:00:00.000Z', 'synced')"),
               {product, product});
    // Copy the pair while the writer holds the log open: the main file alone
    // does not have the row.
    ASSERT_TRUE(QFile::copy(scratch.path("tillora.sqlite"), folder.path(name)));
    ASSERT_TRUE(QFile::copy(scratch.path("tillora.sqlite-wal"), folder.path(name + "-wal")));
}

QCoro::Task<QStringList> productNames(std::shared_ptr<AppDatabase> db)
{
    co_return co_await db->sql().run([](sql::SqlSession& s) {
        QStringList names;
        for (const auto& p : productsTable.select(s))
            names.append(p.name);
        return names;
    });
}

}  // namespace

TEST(DatabaseFileTest, FileNames)
{
    EXPECT_EQ(databaseFileNameFor(std::nullopt), "tillora.sqlite");
    EXPECT_EQ(databaseFileNameFor(QString()), "tillora.sqlite");
    EXPECT_EQ(databaseFileNameFor(QStringLiteral("north-1")), "tillora_north-1.sqlite");
    for (const char* bad : {"../evil", "a/b", "Acme", "x y"})
        EXPECT_THROW(databaseFileNameFor(QString::fromUtf8(bad)), std::invalid_argument) << bad;
}

TEST(DatabaseFileTest, NoCodeUsesTheOldNameAndMovesNothing)
{
    LocalDatabaseFolder folder;
    DatabaseFileSystem disk;
    EXPECT_EQ(chooseDatabaseFile(folder.folder(), std::nullopt, disk), folder.path("tillora.sqlite"));
    EXPECT_EQ(chooseDatabaseFile(folder.folder() + "/made/on/demand", std::nullopt, disk),
              folder.folder() + "/made/on/demand/tillora.sqlite");
}

TEST(DatabaseFileTest, FirstCodeTakesOverTheOldFileWithItsLog)
{
    LocalDatabaseFolder folder;
    writeLegacyFileWithRowsInTheLog(folder, "tillora.sqlite", "espresso");
    ASSERT_TRUE(folder.exists("tillora.sqlite-wal"));
    ASSERT_FALSE(folder.exists("tillora.sqlite-shm"));

    auto db = folder.open(QStringLiteral("north-1"));
    EXPECT_EQ(runTask(productNames(db)), QStringList{"espresso"});
    runTask(db->close());
    EXPECT_TRUE(folder.exists("tillora_north-1.sqlite"));
    EXPECT_FALSE(folder.exists("tillora.sqlite"));
    EXPECT_FALSE(folder.exists("tillora.sqlite-wal"));
    EXPECT_FALSE(folder.exists("tillora.sqlite-shm"));
}

TEST(DatabaseFileTest, CodeWithItsOwnFileLeavesTheOldFileAlone)
{
    LocalDatabaseFolder folder;
    writeLegacyFileWithRowsInTheLog(folder, "tillora.sqlite", "old");
    writeLegacyFileWithRowsInTheLog(folder, "tillora_north-1.sqlite", "mine");
    auto db = folder.open(QStringLiteral("north-1"));
    EXPECT_EQ(runTask(productNames(db)), QStringList{"mine"});
    EXPECT_TRUE(folder.exists("tillora.sqlite"));
    EXPECT_TRUE(folder.exists("tillora.sqlite-wal"));
}

TEST(DatabaseFileTest, FailedFirstRenameOpensTheOldFileAndTriesAgainNextStart)
{
    LocalDatabaseFolder folder;
    writeLegacyFileWithRowsInTheLog(folder, "tillora.sqlite", "espresso");
    {
        auto db = folder.open(QStringLiteral("north-1"), std::make_shared<FailingRenames>(1));
        EXPECT_EQ(runTask(productNames(db)), QStringList{"espresso"});
        runTask(db->close());
    }
    EXPECT_FALSE(folder.exists("tillora_north-1.sqlite"));
    auto next = folder.open(QStringLiteral("north-1"));
    EXPECT_EQ(runTask(productNames(next)), QStringList{"espresso"});
    EXPECT_FALSE(folder.exists("tillora.sqlite"));
}

TEST(DatabaseFileTest, MoveThatStopsAtTheLogIsUndoneSoNoRowIsLost)
{
    // Renaming the main file works, renaming its log fails: opening either
    // main file now would lose the row in the log, so the first rename is
    // put back and the old file opens whole.
    LocalDatabaseFolder folder;
    writeLegacyFileWithRowsInTheLog(folder, "tillora.sqlite", "espresso");
    auto db = folder.open(QStringLiteral("north-1"), std::make_shared<FailingRenames>(2));
    EXPECT_EQ(runTask(productNames(db)), QStringList{"espresso"});
    EXPECT_FALSE(folder.exists("tillora_north-1.sqlite"));
}

TEST(DatabaseFileTest, MoveThatCanNeitherFinishNorBeUndoneFailsToOpen)
{
    LocalDatabaseFolder folder;
    writeLegacyFileWithRowsInTheLog(folder, "tillora.sqlite", "espresso");
    {
        auto db = folder.open(QStringLiteral("north-1"), std::make_shared<FailingRenames>(2, true));
        EXPECT_THROW(runTask(productNames(db)), DatabaseFileError);
        EXPECT_THROW(runTask(productNames(db)), DatabaseFileError) << "the failure holds for the run";
    }
    // What is left: the main file moved, its log behind. The next start
    // finishes the move before anything opens.
    ASSERT_TRUE(folder.exists("tillora_north-1.sqlite"));
    ASSERT_TRUE(folder.exists("tillora.sqlite-wal"));
    auto next = folder.open(QStringLiteral("north-1"));
    EXPECT_EQ(runTask(productNames(next)), QStringList{"espresso"});
    EXPECT_FALSE(folder.exists("tillora.sqlite-wal"));
}

TEST(DatabaseFileTest, LogWithoutItsMainFileIsNeverJoinedToTheMovedFile)
{
    LocalDatabaseFolder folder;
    writeLegacyFileWithRowsInTheLog(folder, "tillora.sqlite", "espresso");
    QFile stray(folder.path("tillora_north-1.sqlite-wal"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("not this file's log");
    stray.close();
    auto db = folder.open(QStringLiteral("north-1"));
    EXPECT_EQ(runTask(productNames(db)), QStringList{"espresso"});
    EXPECT_TRUE(folder.exists("tillora.sqlite"));
}

// The power goes off after each step of the first move, of the first write
// to the moved file and of its close. Whatever the disk kept of what was not
// yet synced (nothing, or in the torn mode each combination of the renames),
// the next start opens one whole file: the row that was only in the old log
// is there, and so is the row written after the move when its write returned.
TEST(DatabaseFileTest, PowerCutAtAnyStepOfTheMoveLeavesTheOldFileOrTheNewOneWhole)
{
    for (CutMode mode : {CutMode::dropUnsynced, CutMode::keepSomeTorn}) {
        bool cutCame = true;
        for (unsigned cutAfter = 1; cutCame; ++cutAfter) {
            for (unsigned survivors = 0; survivors < (mode == CutMode::dropUnsynced ? 1u : 8u); ++survivors) {
                SCOPED_TRACE(testing::Message() << test::cutModeName(mode) << ", cut after step " << cutAfter
                                                << ", survivors " << survivors);
                LocalDatabaseFolder folder;
                writeLegacyFileWithRowsInTheLog(folder, "tillora.sqlite", "logged");
                PowerCut power(mode, cutAfter * 8 + survivors);
                test::PowerCutVfs vfs(power);
                auto files = std::make_shared<test::PowerCutFileSystem>(power);
                files->setSurvivors(survivors);
                power.cutAfter(cutAfter);
                auto options = openConnection(folder.location(QStringLiteral("north-1"), files));
                options.vfs = vfs.name();
                auto db = std::make_shared<AppDatabase>(std::move(options));
                bool written = false;
                try {
                    runTask(db->sql().run([](sql::SqlSession& s) {
                        s.execute(QStringLiteral("INSERT INTO products (uuid, name, updated_at_local, sync_status) "
                                                 "VALUES ('after', 'after', '2025-01-02T10:00:00.000Z', 'synced')"));
                    }));
                    written = true;
                } catch (const sql::SqlError&) {
                    // The disk went away under SQLite.
                } catch (const DatabaseFileError&) {
                    // The move could neither go on nor be undone.
                }
                runTask(db->close());
                cutCame = power.isOff();
                power.cutNow();  // also when every step was done
                power.restore();

                auto next = folder.open(QStringLiteral("north-1"));
                const QStringList names = runTask(productNames(next));
                EXPECT_TRUE(names.contains("logged")) << names.join(", ").toStdString();
                if (written)
                    EXPECT_TRUE(names.contains("after")) << "a write that returned was lost";
                EXPECT_EQ(runTask(next->sql().run([](sql::SqlSession& s) {
                              return std::get<QString>(s.selectOne(QStringLiteral("PRAGMA integrity_check"))->at(0));
                          })),
                          "ok");
                runTask(next->close());
            }
        }
    }
}
