/*
 * Runs one backup from start to end as a chain of coroutines. It finds the database file, asks
 * where to save, and makes a work folder. There it takes a snapshot, packs it with a manifest into
 * a ZIP and publishes that to the chosen place. The work folder is removed on success and failure
 * alike, before the result or the error reaches the caller. The snapshot runs through the
 * database's own runner, while packing, publishing and removal each get a thread of their own.
 */
#include "data/backup/backup_service.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "async/clock.h"
#include "async/detached_task.h"
#include "async/own_thread.h"
#include "data/backup/backup_archive.h"
#include "data/backup/backup_exception.h"
#include "data/backup/backup_manifest.h"
#include "data/backup/backup_publish.h"
#include "data/backup/backup_snapshot.h"
#include "data/diagnostics.h"
#include "data/file_dialogs_provider.h"
#include "data/local/app_database_provider.h"
#include "data/tenant_store.h"
#include "files/file_error.h"
#include "folder_sync.h"
#include "path_provider.h"
#include "sql/sql_error.h"

namespace tillora {

namespace {

// A null pointer means that the step did not fail, so callers pass each failure slot of the
// snapshot without testing it first.
void logIf(const std::exception_ptr& failure, const char* tag)
{
    if (failure)
        Diagnostics::record(failure, std::nullopt, QString::fromLatin1(tag));
}

}  // namespace

// The two folders are functions, so the paths are looked up when a backup needs them and not when
// the service is built.
BackupPlaces BackupPlaces::system()
{
    return {
        .temporaryFolder = [] { return platform::PathProvider::instance().temporaryPath(); },
        .documentsFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); },
        .largest = kZipLargestValue,
        .syncFolder = &platform::syncFolder,
    };
}

BackupService::BackupService(std::shared_ptr<AppDatabase> database, std::optional<QString> tenant,
                             std::shared_ptr<platform::FileDialogService> dialogs, BackupPlaces places)
    : database_(std::move(database)), tenant_(std::move(tenant)), dialogs_(std::move(dialogs)), places_(std::move(places))
{
    // Places filled in by hand may leave this null; filling it here means backUp need not test it
    // before publishing.
    if (!places_.syncFolder)
        places_.syncFolder = &platform::syncFolder;
}

QCoro::Task<std::optional<BackupResult>> BackupService::createBackup(ProgressListener onProgress)
{
    // The run holds the service: it goes on when its holder is rebuilt or
    // the screen that started it is closed.
    return run(shared_from_this(), std::move(onProgress));
}

// Static, with the service as a parameter: a coroutine keeps its parameters in its frame, so
// `self` stays alive across every co_await below. createBackup needs the service to be owned by a
// shared_ptr, since shared_from_this throws otherwise.
QCoro::Task<std::optional<BackupResult>> BackupService::run(std::shared_ptr<BackupService> self,
                                                            ProgressListener onProgress)
{
    if (onProgress)
        onProgress(BackupProgress{BackupStage::preparing});
    // Asked before the dialog, so a till without a database file fails before the user has to pick
    // a place.
    const QString databasePath = co_await self->databaseFilePath();
    const QString suggested = suggestedBackupName(self->tenant_, Clock::current().now());
    const std::optional<BackupDestination> destination =
        co_await chooseBackupDestination(*self->dialogs_, suggested, self->places_.documentsFolder);
    // Cancelled: the work folder is not made yet, so there is nothing to remove.
    if (!destination)
        co_return std::nullopt;

    const QString workFolder = self->createWorkDirectory();
    std::optional<BackupResult> result;
    // The failure is held here and thrown again further down, because C++ allows no co_await
    // inside a catch handler and the removal has to be awaited first.
    std::exception_ptr failure;
    try {
        result = co_await self->backUp(databasePath, *destination, workFolder, onProgress);
    } catch (const BackupException&) {
        failure = std::current_exception();
    } catch (...) {
        // Not swallowed: logged, and told to the manager as a failed backup.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("backup"));
        // Wrapped so that callers meet one exception type for whatever backUp throws; the text of
        // the first error goes along as the cause.
        failure = std::make_exception_ptr(
            BackupException(BackupException::notCreated(), describeError(std::current_exception())));
    }
    // Errors of the removal are ignored: a leftover folder in the system's
    // temporary folder harms nothing.
    std::function<void()> removal = [workFolder] { QDir(workFolder).removeRecursively(); };
    co_await runOnOwnThread(std::move(removal));
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<QString> BackupService::databaseFilePath() const
{
    std::optional<QString> file;
    try {
        // SQLite lists one row for each attached database, and "main" is the one the connection
        // was opened on. Asking the connection gives the path really in use.
        file = co_await database_->sql().run([&](sql::SqlSession& session) -> std::optional<QString> {
            for (const sql::SqlRow& row : session.select(QStringLiteral("PRAGMA database_list"))) {
                if (std::get<QString>(row.value(QStringLiteral("name"))) == QStringLiteral("main")) {
                    const sql::SqlValue& value = row.value(QStringLiteral("file"));
                    if (const auto* text = std::get_if<QString>(&value))
                        return *text;
                }
            }
            return std::nullopt;
        });
    } catch (const std::exception&) {
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("backup/database_list"));
        throw BackupException(BackupException::noDatabase());
    }
    // SQLite gives an empty file name for a database that lives in memory, which has no file to
    // copy.
    if (!file || file->isEmpty())
        throw BackupException(BackupException::noDatabase());
    co_return *file;
}

QString BackupService::createWorkDirectory() const
{
    const QString root = places_.temporaryFolder ? places_.temporaryFolder() : QDir::tempPath();
    const QString folder =
        QDir(root).filePath(QStringLiteral("tillora-backup-%1").arg(Clock::current().now().toMSecsSinceEpoch()));
    // mkpath also makes missing parents. It runs outside the try block of run, so this error
    // reaches the caller unwrapped.
    if (!QDir().mkpath(folder))
        throw FileError(folder, QStringLiteral("cannot be created"));
    return folder;
}

// Parameters are taken by value so that the coroutine frame owns them; the lambda given to the
// database refers to them while this coroutine is suspended.
QCoro::Task<BackupResult> BackupService::backUp(QString databasePath, BackupDestination destination,
                                                QString workFolder, ProgressListener onProgress) const
{
    auto report = [&onProgress](BackupStage stage) {
        if (onProgress)
            onProgress(BackupProgress{stage});
    };

    report(BackupStage::snapshot);
    // One unit of work: the counts and the copy see the same rows, and no
    // write falls between a checkpoint and the copy of the files.
    const BackupSnapshot snapshot = co_await database_->sql().run(
        [&](sql::SqlSession& session) { return takeBackupSnapshot(session, databasePath, workFolder); });
    // These three failures did not stop the snapshot. With VACUUM INTO refused but the file copy
    // made, for example, the refusal is logged and the backup goes on.
    logIf(snapshot.countsFailure, "backup/counts");
    logIf(snapshot.vacuumFailure, "backup/vacuum_into");
    logIf(snapshot.checkpointFailure, "backup/wal_checkpoint");
    // An empty list is how the snapshot tells that no copy exists; stopping here keeps an archive
    // with only a manifest from being published.
    if (snapshot.files.isEmpty())
        throw BackupException(BackupException::unreadableDatabase(), snapshot.copyFailure);

    report(BackupStage::packaging);
    BackupManifestFacts facts;
    facts.createdAt = Clock::current().now();
    facts.tenant = tenant_;
    facts.device = BackupDevice::current();
    facts.databaseFile = QFileInfo(databasePath).fileName();
    facts.method = snapshot.method;
    facts.counts = snapshot.counts;
    std::vector<BackupArchiveFile> files;
    for (const QString& path : snapshot.files) {
        const QFileInfo info(path);
        facts.files.append(info.fileName());
        // Sums the copies in the work folder, not the archive: the manifest goes into the archive
        // and so must be complete before that is written.
        facts.bytes += info.size();
        files.push_back({info.fileName(), path});
    }
    const QByteArray manifest = encodeBackupManifest(backupManifest(facts));
    const QString archive = QDir(workFolder).filePath(QStringLiteral("backup.zip"));
    const quint64 largest = places_.largest;
    // Captures copies, not references, so the job on the other thread shares no locals with this
    // coroutine.
    std::function<void()> writing = [archive, files, manifest, largest] {
        writeBackupArchive(archive, files, manifest, largest);
    };
    co_await runOnOwnThread(std::move(writing));

    report(BackupStage::saving);
    // The job returns nothing, so the size comes back through this shared value, which is read
    // only after the job has been awaited.
    auto bytes = std::make_shared<qint64>(0);
    const FolderSync syncFolder = places_.syncFolder;
    const QString path = destination.path;
    std::function<void()> publishing = [archive, path, syncFolder, bytes] {
        *bytes = publishBackup(archive, path, syncFolder);
    };
    co_await runOnOwnThread(std::move(publishing));

    // Reported only once publishing has returned, so a listener that sees this stage knows the
    // file is in place.
    report(BackupStage::done);
    co_return BackupResult{destination.path, *bytes, destination.usedDialog, snapshot.counts.orders,
                           snapshot.counts.customers};
}

std::shared_ptr<BackupService> buildBackupService(state::Ref& ref)
{
    // No places are passed, so the service gets the system's.
    return std::make_shared<BackupService>(ref.watch(appDatabaseProvider), ref.watch(tenantSlugProvider),
                                           ref.watch(fileDialogsProvider));
}

}  // namespace tillora
