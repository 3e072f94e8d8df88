#include "data/backup/backup_snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "sql/sql_error.h"
#include "sql/sql_session.h"

namespace tillora {

namespace {

qint64 countRows(sql::SqlSession& session, const char* table)
{
    const auto row = session.selectOne(QStringLiteral("SELECT COUNT(*) AS c FROM \"%1\"").arg(QLatin1String(table)));
    if (!row)
        throw sql::SqlReadError(QStringLiteral("COUNT(*) of %1 gave no row").arg(QLatin1String(table)));
    return std::get<qint64>(row->value(QStringLiteral("c")));
}

// The files themselves, after a checkpoint that empties the log when it can.
void copyFiles(sql::SqlSession& session, const QString& databasePath, const QString& target, BackupSnapshot& snapshot)
{
    snapshot.method = SnapshotMethod::walCheckpointCopy;
    try {
        session.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const sql::SqlError&) {
        snapshot.checkpointFailure = std::current_exception();
    }
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QFileInfo source(databasePath + suffix);
        if (!source.exists() || (!suffix.isEmpty() && source.size() == 0))
            continue;
        const QString copy = target + suffix;
        // A refused VACUUM INTO may have left its target behind.
        QFile::remove(copy);
        QFile file(source.filePath());
        if (!file.copy(copy)) {
            // A snapshot without one of its files would lose what only that
            // file holds: none at all is the honest answer.
            snapshot.files.clear();
            snapshot.copyFailure = QStringLiteral("%1: %2").arg(source.filePath(), file.errorString());
            return;
        }
        snapshot.files.append(copy);
    }
    if (snapshot.files.isEmpty())
        snapshot.copyFailure = QStringLiteral("%1: no such file").arg(databasePath);
}

}  // namespace

QString snapshotMethodName(SnapshotMethod method)
{
    return method == SnapshotMethod::vacuumInto ? QStringLiteral("vacuum_into") : QStringLiteral("wal_checkpoint_copy");
}

BackupSnapshot takeBackupSnapshot(sql::SqlSession& session, const QString& databasePath, const QString& workFolder)
{
    BackupSnapshot snapshot;
    try {
        snapshot.counts = {countRows(session, "orders"), countRows(session, "customers")};
    } catch (const std::exception&) {
        snapshot.counts = {};
        snapshot.countsFailure = std::current_exception();
    }

    const QString target = QDir(workFolder).filePath(QFileInfo(databasePath).fileName());
    try {
        // The target is a bound value: SQLite takes any expression there.
        session.run(QStringLiteral("VACUUM INTO ?"), {target});
        snapshot.files = {target};
        snapshot.method = SnapshotMethod::vacuumInto;
        return snapshot;
    } catch (const sql::SqlError&) {
        snapshot.vacuumFailure = std::current_exception();
    }
    copyFiles(session, databasePath, target, snapshot);
    return snapshot;
}

}  // namespace tillora
