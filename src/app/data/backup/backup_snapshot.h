#pragma once

#include <exception>
#include <optional>

#include <QString>
#include <QStringList>

namespace tillora::sql {
class SqlSession;
}

namespace tillora {

// How the database was copied for a backup.
enum class SnapshotMethod { vacuumInto, walCheckpointCopy };

// "vacuum_into", "wal_checkpoint_copy".
QString snapshotMethodName(SnapshotMethod method);

// The rows a backup holds of the two tables people ask about.
struct BackupRowCounts {
    qint64 orders = -1;
    qint64 customers = -1;  // both -1 when counting failed
};

// The copy of the database in the work folder, and what went wrong on the
// way (for the log; none of it stopped the copy).
struct BackupSnapshot {
    QStringList files;  // paths, in archive order
    SnapshotMethod method = SnapshotMethod::vacuumInto;
    BackupRowCounts counts;
    std::exception_ptr countsFailure;
    std::exception_ptr vacuumFailure;
    std::exception_ptr checkpointFailure;
    // Set when no copy could be made: the reason, and the snapshot is empty.
    std::optional<QString> copyFailure;
};

// Counts the rows and copies the database at `databasePath` into
// `workFolder`, in one unit of work on the database's connection, so no
// write falls between the counts and the copy: VACUUM INTO a file named
// like the database, or, when SQLite refuses that, a checkpoint and a copy
// of the file with its non-empty "-wal" and "-shm" companions. Never
// throws for what it reports in the snapshot.
BackupSnapshot takeBackupSnapshot(sql::SqlSession& session, const QString& databasePath, const QString& workFolder);

}  // namespace tillora
