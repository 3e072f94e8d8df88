#include "data/backup/backup_publish.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "data/backup/backup_exception.h"
#include "data/backup/zip_crc32.h"

namespace tillora {

namespace {

[[noreturn]] void notSaved(const QString& reason)
{
    throw BackupException(BackupException::notSaved(), reason);
}

}  // namespace

qint64 publishBackup(const QString& archivePath, const QString& destination, FolderSync syncFolder)
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        notSaved(QStringLiteral("%1: %2").arg(archivePath, archive.errorString()));
    // QSaveFile writes beside the destination and renames over it on
    // commit (syncing the bytes first); a file never committed is removed.
    // So an older backup at that path stays whole until the new one is.
    QSaveFile saved(destination);
    if (!saved.open(QIODevice::WriteOnly))
        notSaved(QStringLiteral("%1: %2").arg(destination, saved.errorString()));
    QByteArray chunk(kZipChunkBytes, Qt::Uninitialized);
    while (true) {
        const qint64 got = archive.read(chunk.data(), chunk.size());
        if (got < 0)
            notSaved(QStringLiteral("%1: %2").arg(archivePath, archive.errorString()));
        if (got == 0)
            break;
        if (saved.write(chunk.constData(), got) != got)
            notSaved(QStringLiteral("%1: %2").arg(destination, saved.errorString()));
    }
    if (!saved.commit())
        notSaved(QStringLiteral("%1: %2").arg(destination, saved.errorString()));
    if (syncFolder)
        syncFolder(QFileInfo(destination).absolutePath());
    const QFileInfo written(destination);
    if (!written.exists())
        notSaved(QStringLiteral("%1: missing after it was saved").arg(destination));
    return written.size();
}

}  // namespace tillora
