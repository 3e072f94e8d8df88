/*
 * Runs whole backups of a small till database and checks what they leave behind: the result, the
 * reported stages, the archive with its manifest, and the folders around it. The fixture opens a
 * database on disk, builds the service from temporary folders and a scripted save dialog, and runs
 * it to the end while keeping the stages it reports. A test fills the database and scripts the
 * dialog first, since the service asks for a destination before it takes the snapshot. Two plain
 * tests cover the suggested name and the choice of destination without a database.
 */
#include "data/backup/backup_service.h"

#include <gtest/gtest.h>

#include <QSysInfo>
#include <QUuid>

#include "async/detached_task.h"
#include "async/manual_clock.h"
#include "backup_fixture.h"
#include "data/backup/backup_exception.h"
#include "data/backup/backup_manifest.h"
#include "data/diagnostics.h"
#include "files/file_error.h"
#include "support/scripted_file_dialogs.h"
#include "support/temp_support_folder.h"
#include "../local/local_database_fixture.h"

namespace tillora {
namespace {

using test::checkArchive;
using test::runTask;
using test::contentsOf;
using test::entriesOf;
using test::workFoldersIn;

// GoogleTest builds a new fixture object for each test, so folders, database, scripted answers and
// stages start fresh. Within one test they carry over, which matters to the tests that loop over
// cases.
class BackupServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The members are constructed before SetUp runs, so `support` has already settled the
        // folder by the time init() opens the log.
        Diagnostics::resetForTesting();
        Diagnostics::init();
    }
    void TearDown() override
    {
        // Closes whichever database the test ended with, as some tests close the first one and put
        // another in its place. This happens before the fixture's own folders are removed with the
        // members.
        if (database)
            runTask(database->close());
        Diagnostics::resetForTesting();
    }

    // `largest` is read at the moment of the call, so a test that changes it must do so before it
    // calls service(). The two folder functions hold their own copies of the paths and don't refer
    // back to the fixture. "Documents" is only named here, not created.
    BackupPlaces places() const
    {
        const QString temp = temporary.path();
        const QString docs = documents.filePath(QStringLiteral("Documents"));
        return {.temporaryFolder = [temp] { return temp; },
                .documentsFolder = [docs] { return docs; },
                .largest = largest,
                .syncFolder = nullptr};
    }
    // Builds a new service at each call from the current `database` and `largest`, so a test that
    // replaces either one has to ask for a service afterwards. Passing std::nullopt stands for a
    // till without a restaurant.
    std::shared_ptr<BackupService> service(std::optional<QString> tenant = QStringLiteral("demo"))
    {
        return std::make_shared<BackupService>(database, std::move(tenant), dialogs, places());
    }
    // Runs one backup to its end. An empty result means the dialog was cancelled; exceptions pass
    // through to the caller, which failureOf() and the EXPECT_THROW checks depend on. The stages
    // are cleared first, so after several runs in one test they tell of the last run alone.
    std::optional<BackupResult> backUp(const std::shared_ptr<BackupService>& backup)
    {
        stages.clear();
        BackupService::ProgressListener listener = [this](BackupProgress progress) {
            stages.push_back(progress.stage);
            // Calling an empty std::function throws, and most tests set no hook, hence the check.
            // The stage is recorded before the hook runs.
            if (onStage)
                onStage(progress.stage);
        };
        return runTask(backup->createBackup(std::move(listener)), std::chrono::minutes(2));
    }
    // The failure of a backup that is expected to fail.
    BackupException failureOf(const std::shared_ptr<BackupService>& backup)
    {
        // Only a BackupException is caught. Another type leaves this helper and fails the test, so
        // a wrong kind of error isn't mistaken for the expected one.
        try {
            backUp(backup);
        } catch (const BackupException& error) {
            return error;
        }
        // ADD_FAILURE records the failure but doesn't leave the function, so a placeholder has to
        // be returned. Its message "none" then fails the caller's comparison as well.
        ADD_FAILURE() << "the backup did not fail with a BackupException";
        return BackupException(QStringLiteral("none"));
    }
    QString destination(const QString& name) const { return destinations.filePath(name); }
    // Reads the whole log again at each call, including entries from earlier runs in the same
    // test. It needs the path that Diagnostics::init() set up in SetUp.
    QString log() const { return QString::fromUtf8(test::contentsOf(*Diagnostics::logPath())); }
    // The default name belongs to the tenant "demo"; a database opened without a restaurant is
    // called "tillora.sqlite" instead.
    QString databasePath(const char* name = "tillora_demo.sqlite") const
    {
        return databases.path(QString::fromLatin1(name));
    }

    test::DecidedSupportFolder support;  // where the diagnostics log goes
    test::LocalDatabaseFolder databases;
    // Has to stay below `databases`, because members are initialized in the order of their
    // declaration and this one is opened through that folder. In the reverse order of destruction
    // the handle also goes before the folder.
    std::shared_ptr<AppDatabase> database = databases.open(QStringLiteral("demo"));
    QTemporaryDir temporary;
    QTemporaryDir documents;
    QTemporaryDir destinations;
    QTemporaryDir extracted;
    // The size limit that places() hands to the service. Lowering it lets a small snapshot count
    // as too large.
    quint64 largest = kZipLargestValue;
    std::shared_ptr<test::ScriptedFileDialogs> dialogs = std::make_shared<test::ScriptedFileDialogs>();
    // The expected times come from this instant: 09:05:03.250 on 7 March 2026 gives
    // "20260307-0905" in the suggested name and "2026-03-07T09:05:03.250" in the manifest.
    ManualClock clock{QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3, 250), Qt::LocalTime)};
    std::vector<BackupStage> stages;
    // Called from the progress listener after each stage is recorded. A hook that captures local
    // variables must be cleared before they go out of scope.
    std::function<void(BackupStage)> onStage;
};

// The stages of a backup that succeeds, in order. The list is compared as a whole, so a stage that
// is skipped, repeated or out of place fails the test.
const std::vector<BackupStage> kAllStages{BackupStage::preparing, BackupStage::snapshot, BackupStage::packaging,
                                          BackupStage::saving, BackupStage::done};

TEST_F(BackupServiceTest, SavesASnapshotEveryReaderAcceptsWithTheManifestOfWhatItHolds)
{
    test::fillTill(*database, 40, 12);
    // Chosen without an extension on purpose: the result below has to name "friday.zip", the path
    // really written, and not the dialog's answer.
    dialogs->choose(destination(QStringLiteral("friday")));
    const std::optional<BackupResult> result = backUp(service());
    ASSERT_TRUE(result);

    EXPECT_EQ(result->path, destination(QStringLiteral("friday.zip")));
    EXPECT_EQ(result->bytes, QFileInfo(result->path).size());
    EXPECT_TRUE(result->usedDialog);
    EXPECT_EQ(result->orders, 40);
    EXPECT_EQ(result->customers, 12);
    EXPECT_EQ(stages, kAllStages);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].suggestedName, QStringLiteral("tillora-backup-demo-20260307-0905.zip"));

    const test::CheckedArchive archive = checkArchive(result->path, extracted.path(), databasePath());
    EXPECT_EQ(archive.names, (QStringList{"tillora_demo.sqlite", "manifest.json"}));
    // The sizes stand in the same order as the names, so index 0 is the database. The manifest
    // must state this size, without its own.
    const qint64 snapshotBytes = archive.sizes.at(0);
    const QString host = QSysInfo::machineHostName();
    // The keys are added in the order the manifest must have them, because the comparison is
    // between dumped texts. Moving a line here changes the expected bytes.
    Json expected = Json::object();
    expected["format"] = "tillora-till-backup";
    expected["format_version"] = 1;
    expected["created_at"] = "2026-03-07T09:05:03.250";
    expected["app_version"] = "1.0.0+14";
    expected["tenant"] = "demo";
    expected["device"] = Json{{"platform", "windows"},
                              {"os_version", toUtf8(QSysInfo::prettyProductName())},
                              {"host", host.isEmpty() ? Json(nullptr) : Json(toUtf8(host))}};
    expected["database"] = Json{{"file", "tillora_demo.sqlite"},
                                {"files", Json::array({"tillora_demo.sqlite"})},
                                {"bytes", snapshotBytes},
                                {"schema_version", 9},
                                {"snapshot_method", "vacuum_into"}};
    expected["row_counts"] = Json{{"orders", 40}, {"customers", 12}};
    // The bytes as stored: two-space indent, keys in this order.
    EXPECT_EQ(fromUtf8(archive.manifest.dump(2)), fromUtf8(expected.dump(2)));
    // The check above dumps the parsed manifest again, which would hide different spacing in the
    // file. This one compares the extracted bytes themselves.
    EXPECT_EQ(contentsOf(extracted.filePath(QStringLiteral("manifest.json"))), QByteArray::fromStdString(expected.dump(2)));

    EXPECT_EQ(workFoldersIn(temporary.path()), QStringList());
    // An exact list, so a partial or temporary file left beside the archive would fail here too.
    EXPECT_EQ(entriesOf(destinations.path()), QStringList{"friday.zip"});
}

TEST(BackupNames, SuggestedFromTheRestaurantAndTheLocalTimeToTheMinute)
{
    struct Case {
        std::optional<QString> tenant;
        QDateTime time;
        const char* name;
    };
    // The minute is cut, not rounded: 09:05:59 still gives "0905". A missing tenant and an empty
    // one both become "till". Month, day, hour and minute are padded to two digits.
    const Case cases[] = {
        {QStringLiteral("demo"), QDateTime(QDate(2026, 3, 7), QTime(9, 5, 59)), "tillora-backup-demo-20260307-0905.zip"},
        {QStringLiteral("al-basha"), QDateTime(QDate(2026, 12, 31), QTime(23, 59)), "tillora-backup-al-basha-20261231-2359.zip"},
        {std::nullopt, QDateTime(QDate(2026, 1, 2), QTime(0, 0)), "tillora-backup-till-20260102-0000.zip"},
        {QString(), QDateTime(QDate(2026, 1, 2), QTime(0, 0)), "tillora-backup-till-20260102-0000.zip"},
        // The year keeps its own digits.
        {QStringLiteral("x"), QDateTime(QDate(987, 1, 2), QTime(3, 4)), "tillora-backup-x-9870102-0304.zip"},
        {QStringLiteral("x"), QDateTime(QDate(12026, 10, 11), QTime(13, 14)), "tillora-backup-x-120261011-1314.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(suggestedBackupName(c.tenant, c.time), QString::fromLatin1(c.name));
}

TEST(BackupDestinationTest, TheDialogsAnswerGivesTheDestination)
{
    QTemporaryDir documents;
    // Two levels that don't exist yet, so the fallback has to create the parent folder as well.
    const QString docs = documents.filePath(QStringLiteral("made/Documents"));
    struct Case {
        platform::FileDialogAnswer answer;
        std::optional<BackupDestination> destination;
    };
    // ".zip" is added to the whole name and doesn't replace another extension: "mine.txt" becomes
    // "mine.txt.zip". An ending of ".zip" in upper, lower or mixed case is kept as typed. The end
    // of the path decides, so a folder called "b.zip" doesn't count for the file "mine" inside it.
    const Case cases[] = {
        {platform::FileDialogAnswer::chosen("/b/mine"), BackupDestination{"/b/mine.zip", true}},
        {platform::FileDialogAnswer::chosen("/b/mine.txt"), BackupDestination{"/b/mine.txt.zip", true}},
        {platform::FileDialogAnswer::chosen("/b/mine.tar.gz"), BackupDestination{"/b/mine.tar.gz.zip", true}},
        {platform::FileDialogAnswer::chosen("/b/mine.zip"), BackupDestination{"/b/mine.zip", true}},
        {platform::FileDialogAnswer::chosen("/b/MINE.ZIP"), BackupDestination{"/b/MINE.ZIP", true}},
        {platform::FileDialogAnswer::chosen("/b/mine.Zip"), BackupDestination{"/b/mine.Zip", true}},
        {platform::FileDialogAnswer::chosen("/b.zip/mine"), BackupDestination{"/b.zip/mine.zip", true}},
        {platform::FileDialogAnswer::cancelled(), std::nullopt},
        {platform::FileDialogAnswer::notAvailable(), BackupDestination{docs + "/suggested.zip", false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.path.toStdString());
        test::ScriptedFileDialogs dialogs;
        dialogs.answer(c.answer);
        const auto got = runTask(chooseBackupDestination(dialogs, QStringLiteral("suggested.zip"), [docs] { return docs; }));
        // An ASSERT, because the lines below dereference both optionals and may only do so when
        // the two agree.
        ASSERT_EQ(got.has_value(), c.destination.has_value());
        if (got) {
            EXPECT_EQ(got->path, c.destination->path);
            EXPECT_EQ(got->usedDialog, c.destination->usedDialog);
        }
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls()[0].suggestedName, QStringLiteral("suggested.zip"));
    }
    // The documents folder was made for the fallback.
    EXPECT_TRUE(QFileInfo(docs).isDir());
}

TEST_F(BackupServiceTest, WithoutASaveDialogTheBackupGoesToTheDocumentsFolder)
{
    test::fillTill(*database, 3, 1);
    dialogs->beUnavailable();
    const std::optional<BackupResult> result = backUp(service());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->usedDialog);
    // The fallback uses the same name the dialog would have suggested, inside a folder the test
    // never created.
    EXPECT_EQ(result->path, documents.filePath(QStringLiteral("Documents/tillora-backup-demo-20260307-0905.zip")));
    checkArchive(result->path, extracted.path(), databasePath());
}

TEST_F(BackupServiceTest, ACancelledDialogWritesNothingAndGivesNoResult)
{
    dialogs->cancel();
    EXPECT_EQ(backUp(service()), std::nullopt);
    // The run ends in its first stage, since the dialog is answered before the snapshot begins.
    // That is why the temporary folder is still empty.
    EXPECT_EQ(stages, std::vector<BackupStage>{BackupStage::preparing});
    EXPECT_EQ(entriesOf(temporary.path()), QStringList());
    EXPECT_EQ(entriesOf(destinations.path()), QStringList());
}

TEST_F(BackupServiceTest, WithoutARestaurantTheNameSaysTillAndTheTenantIsNull)
{
    // The fixture has already opened the "demo" database, so that one is closed before `database`
    // is pointed at the one without a restaurant.
    runTask(database->close());
    database = databases.open(std::nullopt);
    test::fillTill(*database, 2, 0);
    dialogs->choose(destination(QStringLiteral("b.zip")));
    ASSERT_TRUE(backUp(service(std::nullopt)));
    EXPECT_EQ(dialogs->calls()[0].suggestedName, QStringLiteral("tillora-backup-till-20260307-0905.zip"));
    const test::CheckedArchive archive = checkArchive(destination(QStringLiteral("b.zip")), extracted.path(),
                                                      databasePath("tillora.sqlite"));
    EXPECT_EQ(archive.names, (QStringList{"tillora.sqlite", "manifest.json"}));
    EXPECT_TRUE(archive.manifest["tenant"].is_null());
    EXPECT_EQ(archive.manifest["database"]["file"], "tillora.sqlite");
}

TEST_F(BackupServiceTest, AQuoteInThePathsStillSnapshotsByVacuumInto)
{
    runTask(database->close());
    QTemporaryDir quoted;
    // A single quote ends a string literal in SQL. If the target path were put into VACUUM INTO
    // without escaping, the statement would fail and the backup would fall back to copying files.
    // The source folder, the temporary folder and the archive's name each carry a quote.
    const QString folder = quoted.filePath(QStringLiteral("Sam's till"));
    ASSERT_TRUE(QDir().mkpath(folder));
    database = std::make_shared<AppDatabase>(openConnection(
        DatabaseLocation{.restaurantCode = QStringLiteral("demo"), .folder = [folder] { return folder; }}));
    test::fillTill(*database, 5, 2);
    const QString temp = quoted.filePath(QStringLiteral("O'Brien's temp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    dialogs->choose(destination(QStringLiteral("it's.zip")));
    BackupPlaces where = places();
    where.temporaryFolder = [temp] { return temp; };
    const auto result =
        backUp(std::make_shared<BackupService>(database, QStringLiteral("demo"), dialogs, std::move(where)));
    ASSERT_TRUE(result);
    const test::CheckedArchive archive =
        checkArchive(result->path, extracted.path(), folder + QStringLiteral("/tillora_demo.sqlite"));
    EXPECT_EQ(archive.manifest["database"]["snapshot_method"], "vacuum_into");
    // The fallback would still give a readable archive, so success alone proves little. The method
    // in the manifest and the absence of this log entry show that the first way worked.
    EXPECT_FALSE(log().contains(QStringLiteral("backup/vacuum_into")));
    EXPECT_EQ(workFoldersIn(temp), QStringList());
}

// SQLite refuses VACUUM INTO on a connection that may not write; the
// checkpoint still empties the log, so the copy holds the file and its
// "-shm" but no "-wal".
TEST_F(BackupServiceTest, WhenVacuumIntoIsRefusedTheCheckpointedFilesAreCopied)
{
    test::fillTill(*database, 30, 4);
    runTask(database->sql().run([](sql::SqlSession& s) { s.run(QStringLiteral("PRAGMA query_only = 1")); }));
    // The log must hold something beforehand, or the size of 0 after the backup would say nothing
    // about the checkpoint.
    ASSERT_GT(QFileInfo(databasePath() + QStringLiteral("-wal")).size(), 0);
    dialogs->choose(destination(QStringLiteral("copy.zip")));
    const std::optional<BackupResult> result = backUp(service());
    ASSERT_TRUE(result);
    EXPECT_EQ(QFileInfo(databasePath() + QStringLiteral("-wal")).size(), 0);

    const test::CheckedArchive archive = checkArchive(result->path, extracted.path(), databasePath());
    EXPECT_EQ(archive.names, (QStringList{"tillora_demo.sqlite", "tillora_demo.sqlite-shm", "manifest.json"}));
    EXPECT_EQ(archive.manifest["database"]["snapshot_method"], "wal_checkpoint_copy");
    EXPECT_EQ(archive.manifest["database"]["files"], Json::array({"tillora_demo.sqlite", "tillora_demo.sqlite-shm"}));
    // With copied files, "bytes" is the sum over the database files: entry 0 is the database and
    // entry 1 its "-shm". The manifest at index 2 is left out.
    EXPECT_EQ(archive.manifest["database"]["bytes"], archive.sizes.at(0) + archive.sizes.at(1));
    EXPECT_EQ(archive.manifest["row_counts"], (Json{{"orders", 30}, {"customers", 4}}));
    EXPECT_TRUE(log().contains(QStringLiteral(" pos backup/vacuum_into\n"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("backup/wal_checkpoint")));
    EXPECT_EQ(workFoldersIn(temporary.path()), QStringList());
}

TEST_F(BackupServiceTest, CountsThatFailAreNullInTheManifestAndTheBackupGoesOn)
{
    test::fillTill(*database, 3, 0);
    // Only `customers` is dropped, so the 3 orders could still be counted. Even so both counts are
    // given up together: -1 in the result and null in the manifest.
    runTask(database->sql().run([](sql::SqlSession& s) { s.run(QStringLiteral("DROP TABLE customers")); }));
    dialogs->choose(destination(QStringLiteral("b.zip")));
    const std::optional<BackupResult> result = backUp(service());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->orders, -1);
    EXPECT_EQ(result->customers, -1);
    const test::CheckedArchive archive = checkArchive(result->path, extracted.path(), databasePath());
    EXPECT_EQ(archive.manifest["row_counts"].dump(), R"({"orders":null,"customers":null})");
    EXPECT_TRUE(log().contains(QStringLiteral(" pos backup/counts\n"))) << log().toStdString();
}

// A sale stored while the backup runs is in the archive exactly when the
// manifest counts it.
TEST_F(BackupServiceTest, TheCountsAgreeWithTheArchiveWhenASaleIsStoredMeanwhile)
{
    for (const BackupStage during : {BackupStage::preparing, BackupStage::snapshot, BackupStage::packaging}) {
        SCOPED_TRACE(int(during));
        // The three rounds share one database and its rows add up, so each fill gets its own text.
        // The checks below therefore compare with the copy and not with fixed numbers.
        test::fillTill(*database, 10, 2, 64, QStringLiteral("before-%1").arg(int(during)));
        int stored = 0;
        onStage = [&](BackupStage stage) {
            if (stage != during)
                return;
            // The listener returns nothing that could be awaited, so the sale runs detached and
            // competes with the backup that goes on meanwhile.
            runDetached(
                [](std::shared_ptr<AppDatabase> db, int* done) -> QCoro::Task<> {
                    // Both rows go into one transaction, so a snapshot holds the order and the
                    // customer together or neither of them. `db` and `done` are parameters, not
                    // captures: a coroutine keeps its parameters in its own frame, while the
                    // lambda object is gone after this statement.
                    co_await db->sql().transaction([&](sql::SqlSession& s) {
                        const QDateTime when = QDateTime::currentDateTime();
                        ordersTable.insert(s, OrdersCompanion{.uuid = QUuid::createUuid().toString(),
                                                              .orderDate = when, .updatedAtLocal = when,
                                                              .syncStatus = SyncStatus::pendingPush});
                        customersTable.insert(s, CustomersCompanion{.uuid = QUuid::createUuid().toString(),
                                                                    .name = QStringLiteral("Walk-in"),
                                                                    .updatedAtLocal = when,
                                                                    .syncStatus = SyncStatus::pendingPush});
                    });
                    ++*done;
                }(database, &stored),
                QStringLiteral("sale during backup"));
        };
        const QString path = destination(QStringLiteral("during-%1.zip").arg(int(during)));
        dialogs->choose(path);
        const std::optional<BackupResult> result = backUp(service());
        // The hook refers to `stored` and `during`, which end with this round.
        onStage = nullptr;
        ASSERT_TRUE(result);
        // The sale may finish after the backup. Waiting here keeps `stored` alive until the
        // coroutine has written to it, and shows that the sale did go through.
        ASSERT_TRUE(test::waitUntil([&] { return stored == 1; })) << log().toStdString();
        QTemporaryDir into;
        const test::CheckedArchive archive = checkArchive(path, into.path());
        const QString copy = into.filePath(QStringLiteral("tillora_demo.sqlite"));
        EXPECT_EQ(archive.manifest["row_counts"]["orders"], test::countWithTool(copy, QStringLiteral("orders")));
        EXPECT_EQ(archive.manifest["row_counts"]["customers"], test::countWithTool(copy, QStringLiteral("customers")));
        EXPECT_EQ(result->orders, test::countWithTool(copy, QStringLiteral("orders")));
    }
}

TEST_F(BackupServiceTest, FailuresLeaveTheDestinationAsItWasAndNoWorkFolder)
{
    // Enough data for the snapshot to outgrow the 8 * 1024 = 8192 bytes that the second case
    // allows.
    test::fillTill(*database, 60, 5, 400);
    const QByteArray previous = "the backup of last week";
    const QString regular = destination(QStringLiteral("a-file"));
    {
        QFile file(regular);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    struct Case {
        const char* what;
        QString path;
        quint64 largest;
        QString message;
        bool detailNamesThePath;
    };
    const Case cases[] = {
        // A path under a regular file can't be written, even by root.
        {"destination under a regular file", regular + QStringLiteral("/backup.zip"), kZipLargestValue,
         BackupException::notSaved(), true},
        {"snapshot larger than the archive may be", destination(QStringLiteral("old.zip")), 8 * 1024,
         BackupException::tooLarge(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Written again for each case, so both start from the same older backup. In the second
            // case this file is also the chosen destination.
            QFile old(destination(QStringLiteral("old.zip")));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(previous);
        }
        largest = c.largest;
        dialogs->choose(c.path);
        const BackupException error = failureOf(service());
        EXPECT_EQ(error.message(), c.message);
        if (c.detailNamesThePath) {
            ASSERT_TRUE(error.detail());
            EXPECT_TRUE(error.detail()->contains(c.path)) << error.detail()->toStdString();
        }
        // The stages show how far each case got: an unwritable destination is noticed while
        // saving, and an oversized snapshot earlier, while packaging, before the destination is
        // touched.
        EXPECT_EQ(stages.back(), c.message == BackupException::notSaved() ? BackupStage::saving : BackupStage::packaging);
        EXPECT_EQ(contentsOf(destination(QStringLiteral("old.zip"))), previous);
        EXPECT_EQ(contentsOf(regular), QByteArray("not a folder"));
        EXPECT_EQ(entriesOf(destinations.path()), (QStringList{"a-file", "old.zip"}));
        EXPECT_EQ(workFoldersIn(temporary.path()), QStringList());
    }
}

TEST_F(BackupServiceTest, ASavedBackupReplacesTheOlderFileAtItsPathWhole)
{
    test::fillTill(*database, 5, 1);
    const QString path = destination(QStringLiteral("weekly.zip"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 1 << 20 is 1,048,576 bytes. Writing over the old file in place would leave its tail
        // behind the new archive; the size check and the archive check would notice that.
        old.write(QByteArray(1 << 20, 'o'));  // longer than the new archive
    }
    dialogs->choose(path);
    const std::optional<BackupResult> result = backUp(service());
    ASSERT_TRUE(result);
    EXPECT_LT(result->bytes, 1 << 20);
    EXPECT_EQ(result->bytes, QFileInfo(path).size());
    checkArchive(path, extracted.path(), databasePath());
    EXPECT_EQ(entriesOf(destinations.path()), QStringList{"weekly.zip"});
}

TEST_F(BackupServiceTest, NoDatabaseFileStopsBeforeTheDialog)
{
    struct Case {
        const char* what;
        std::function<QCoro::Task<QString>(sql::SqlDatabase)> locate;
        bool logged;
    };
    // ":memory:" is an ordinary answer that simply names no file, so nothing is logged. The second
    // case throws while the database is opened, and that error is logged although the user sees
    // the same message. The order matters: the log isn't reset between cases, so the one without
    // an entry must come first.
    const Case cases[] = {
        {"a database in memory", [](sql::SqlDatabase) -> QCoro::Task<QString> { co_return QStringLiteral(":memory:"); },
         false},
        {"a database that can't be opened",
         [](sql::SqlDatabase) -> QCoro::Task<QString> { throw FileError(QStringLiteral("/nowhere"), QStringLiteral("gone")); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runTask(database->close());
        sql::SqlDatabaseOptions options = openConnection(databases.location(QStringLiteral("demo")));
        options.locate = c.locate;
        database = std::make_shared<AppDatabase>(std::move(options));
        const BackupException error = failureOf(service());
        EXPECT_EQ(error.message(), BackupException::noDatabase());
        // The cause goes to the log only; the exception carries no detail.
        EXPECT_EQ(error.detail(), std::nullopt);
        EXPECT_EQ(log().contains(QStringLiteral(" pos backup/database_list\n")), c.logged) << log().toStdString();
        EXPECT_TRUE(dialogs->calls().empty());
        EXPECT_EQ(entriesOf(temporary.path()), QStringList());
    }
}

// The save dialog's own failures and a work folder that can't be made come
// through unchanged (the screen tells them as a failed backup).
TEST_F(BackupServiceTest, TheDialogsAndTheWorkFoldersOwnFailuresComeThroughAsTheyAre)
{
    // Nothing scripted: the dialog throws.
    EXPECT_THROW(backUp(service()), std::logic_error);
    EXPECT_EQ(entriesOf(temporary.path()), QStringList());

    // A folder can't be made below a regular file, so creating the work folder fails after the
    // dialog has been answered.
    const QString regular = temporary.filePath(QStringLiteral("file"));
    {
        QFile file(regular);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    BackupPlaces where = places();
    where.temporaryFolder = [regular] { return regular; };
    dialogs->choose(destination(QStringLiteral("b.zip")));
    EXPECT_THROW(backUp(std::make_shared<BackupService>(database, QStringLiteral("demo"), dialogs, std::move(where))),
                 FileError);
    // A destination was chosen, yet nothing may appear there when the run fails before packaging.
    EXPECT_EQ(entriesOf(destinations.path()), QStringList());
}

}  // namespace
}  // namespace tillora
