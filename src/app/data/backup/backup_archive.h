#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

#include "data/backup/zip_writer.h"

namespace tillora {

// One snapshot file of a backup: its name in the archive and where it lies.
struct BackupArchiveFile {
    QString name;
    QString path;
};

// Writes the backup archive at `archivePath`: the files in order, each
// under its name, then "manifest.json", all stamped with the local time at
// which the writing began. Blocking file work: run it on a thread of its
// own. Throws BackupException("The database is too large…") when an entry
// or the archive would pass `largest` bytes, FileError when a file can't be
// read or the archive written; the file is closed either way.
void writeBackupArchive(const QString& archivePath, const std::vector<BackupArchiveFile>& files,
                        const QByteArray& manifest, quint64 largest = kZipLargestValue);

}  // namespace tillora
