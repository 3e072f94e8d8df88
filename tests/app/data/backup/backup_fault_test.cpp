// A backup that dies halfway, from a full disk or a killed process, in a
// child process of this test binary.
#include <gtest/gtest.h>

#include <random>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <signal.h>
#include <sys/resource.h>

#include "backup_fixture.h"
#include "data/backup/backup_exception.h"
#include "support/scripted_file_dialogs.h"

namespace tillora {
namespace {

using test::runTask;

const char* const kChildFolder = "TILLORA_BACKUP_CHILD";
const char* const kChildFileLimit = "TILLORA_BACKUP_CHILD_FILE_LIMIT";

std::shared_ptr<AppDatabase> openIn(const QString& folder)
{
    return std::make_shared<AppDatabase>(
        openConnection(DatabaseLocation{.restaurantCode = QStringLiteral("demo"), .folder = [folder] { return folder; }}));
}

// The folder the child works in: the database, "tmp" for work folders,
// "out" with an older backup at "out/backup.zip".
struct ChildFolder {
    explicit ChildFolder(int orders, int checkoutBytes)
    {
        auto db = openIn(dir.path());
        test::fillTill(*db, orders, 20, checkoutBytes);
        runTask(db->close());
        QDir().mkpath(temporary());
        QDir().mkpath(out());
        QFile old(destination());
        old.open(QIODevice::WriteOnly);
        old.write(previous);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString temporary() const { return path(QStringLiteral("tmp")); }
    QString out() const { return path(QStringLiteral("out")); }
    QString destination() const { return path(QStringLiteral("out/backup.zip")); }
    QString database() const { return path(QStringLiteral("tillora_demo.sqlite")); }
    QStringList stages() const
    {
        return QString::fromUtf8(test::contentsOf(path(QStringLiteral("stages.log")))).split(u'\n', Qt::SkipEmptyParts);
    }
    QString outcome() const { return QString::fromUtf8(test::contentsOf(path(QStringLiteral("outcome.txt")))); }

    QTemporaryDir dir;
    const QByteArray previous = "an older backup, kept whole";
};

QProcessEnvironment childEnvironment(const ChildFolder& folder, qint64 fileLimit = 0)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolder), folder.dir.path());
    environment.insert(QString::fromLatin1(kChildFileLimit), QString::number(fileLimit));
    return environment;
}

void startChild(QProcess& child, const QProcessEnvironment& environment)
{
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=BackupChild.DISABLED_BacksUpAsTheParentSays")});
    ASSERT_TRUE(child.waitForStarted());
}

// The database a backup read is as it was: whole, every row there.
void expectDatabaseUntouched(const ChildFolder& folder, qint64 orders)
{
    const test::ToolRun integrity =
        test::runTool(QStringLiteral("sqlite3"), {folder.database(), QStringLiteral("PRAGMA integrity_check;")});
    EXPECT_EQ(integrity.output.trimmed(), QStringLiteral("ok"));
    EXPECT_EQ(test::countWithTool(folder.database(), QStringLiteral("orders")), orders);
}

}  // namespace

using test::runTask;

// The child: one backup of the folder's database to "out/backup.zip", its
// stages appended to "stages.log" as they come and its outcome written to
// "outcome.txt". Under a file-size limit when the parent sets one, as a full
// disk would stop it. Run only by the tests below, through the environment.
TEST(BackupChild, DISABLED_BacksUpAsTheParentSays)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "only the backup fault tests run this";
    auto db = openIn(folder);
    runTask(db->sql().run([](sql::SqlSession& s) { s.select(QStringLiteral("SELECT COUNT(*) FROM orders")); }));
    QFile stages(folder + QStringLiteral("/stages.log"));
    ASSERT_TRUE(stages.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));

    const qint64 limit = qEnvironmentVariable(kChildFileLimit).toLongLong();
    if (limit > 0) {
        // Past the limit a write fails with EFBIG instead of killing the process.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{rlim_t(limit), rlim_t(limit)};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fileSize), 0);
    }
    auto dialogs = std::make_shared<test::ScriptedFileDialogs>();
    dialogs->choose(folder + QStringLiteral("/out/backup.zip"));
    BackupPlaces places = BackupPlaces::system();
    places.temporaryFolder = [folder] { return folder + QStringLiteral("/tmp"); };
    auto service = std::make_shared<BackupService>(db, QStringLiteral("demo"), dialogs, std::move(places));
    BackupService::ProgressListener listener = [&stages](BackupProgress progress) {
        stages.write(QByteArray::number(int(progress.stage)) + '\n');
    };
    QString outcome;
    try {
        const auto result = runTask(service->createBackup(std::move(listener)), std::chrono::minutes(2));
        outcome = result ? QStringLiteral("saved") : QStringLiteral("none");
    } catch (const BackupException& error) {
        outcome = error.message();
    } catch (const std::exception& error) {
        outcome = QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
    QFile written(folder + QStringLiteral("/outcome.txt"));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(outcome.toUtf8());
}

// A disk that fills up in the snapshot or in the archive: the child fails
// with the message of that stage, the older backup stays whole, nothing is
// left beside it and the work folder is gone.
TEST(BackupFaultTest, AFullDiskLeavesTheOlderBackupWholeAndNoWorkFolder)
{
    // The size of the snapshot, from SQLite's own VACUUM INTO.
    qint64 snapshot = 0;
    {
        ChildFolder probe(400, 2000);
        const QString copy = probe.path(QStringLiteral("probe.sqlite"));
        test::runTool(QStringLiteral("sqlite3"), {probe.database(), QStringLiteral("VACUUM INTO '%1';").arg(copy)});
        snapshot = QFileInfo(copy).size();
    }
    ASSERT_GT(snapshot, 500000);
    struct Case {
        const char* what;
        qint64 limit;
        QString outcome;
        QString lastStage;
    };
    const Case cases[] = {
        {"full while copying the database", snapshot / 2, BackupException::unreadableDatabase(),
         QString::number(int(BackupStage::snapshot))},
        {"full while writing the archive", snapshot + 16, BackupException::notCreated(),
         QString::number(int(BackupStage::packaging))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildFolder folder(400, 2000);
        QProcess child;
        startChild(child, childEnvironment(folder, c.limit));
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_EQ(folder.outcome(), c.outcome);
        ASSERT_FALSE(folder.stages().isEmpty());
        EXPECT_EQ(folder.stages().last(), c.lastStage);
        EXPECT_EQ(test::contentsOf(folder.destination()), folder.previous);
        EXPECT_EQ(test::entriesOf(folder.out()), QStringList{"backup.zip"});
        EXPECT_EQ(test::entriesOf(folder.temporary()), QStringList());
        expectDatabaseUntouched(folder, 400);
    }
}

// Killed at a random moment of each stage: the database is whole and
// unchanged, and the destination holds the older backup or, when the kill
// came after the rename, a complete new one, never part of one.
TEST(BackupFaultTest, AKilledBackupNeverLeavesAPartialFileAtTheDestination)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    std::mt19937 random(seed);
    ChildFolder folder(4000, 6000);
    const QProcessEnvironment environment = childEnvironment(folder);
    int kept = 0;
    int replaced = 0;
    for (const BackupStage stage : {BackupStage::snapshot, BackupStage::packaging, BackupStage::saving,
                                    BackupStage::snapshot, BackupStage::packaging, BackupStage::saving}) {
        SCOPED_TRACE(int(stage));
        QFile::remove(folder.path(QStringLiteral("stages.log")));
        QFile::remove(folder.path(QStringLiteral("outcome.txt")));
        QProcess child;
        startChild(child, environment);
        const QString mark = QString::number(int(stage));
        ASSERT_TRUE(test::waitUntil(
            [&] { return folder.stages().contains(mark) || child.state() == QProcess::NotRunning; },
            std::chrono::seconds(60)));
        QThread::usleep(std::uniform_int_distribution<unsigned>(0, 40000)(random));
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished());

        const QByteArray now = test::contentsOf(folder.destination());
        if (now == folder.previous) {
            ++kept;
        } else {
            ++replaced;
            QTemporaryDir into;
            test::checkArchive(folder.destination(), into.path(), folder.database());
            // The next round starts from an older backup again.
            QFile old(folder.destination());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write(folder.previous);
        }
        expectDatabaseUntouched(folder, 4000);
    }
    RecordProperty("kept", kept);
    RecordProperty("replaced", replaced);
}

}  // namespace tillora
