#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "data/backup/backup_snapshot.h"
#include "json/json.h"

namespace tillora {

// The computer a backup was made on.
struct BackupDevice {
    QString osVersion;
    std::optional<QString> host;  // nothing when it can't be read

    // This computer, as the system names it.
    static BackupDevice current();
};

// What "manifest.json" says of a backup.
struct BackupManifestFacts {
    QDateTime createdAt;  // local time
    std::optional<QString> tenant;
    BackupDevice device;
    QString databaseFile;  // the live database's file name, without folder
    QStringList files;  // the snapshot's file names, in archive order
    qint64 bytes = 0;  // their total size
    SnapshotMethod method = SnapshotMethod::vacuumInto;
    BackupRowCounts counts;
};

// The manifest object, keys in the order readers of the format expect.
Json backupManifest(const BackupManifestFacts& facts);
// Its bytes as stored: UTF-8, indented by two spaces.
QByteArray encodeBackupManifest(const Json& manifest);

}  // namespace tillora
