/*
 * Writes the snapshot files and then the manifest into one zip, turning a size limit error into
 * the message meant for the manager while file errors pass through unchanged.
 */
#include "data/backup/backup_archive.h"

#include <QFile>

#include "async/clock.h"
#include "data/backup/backup_exception.h"
#include "files/file_error.h"

namespace tillora {

void writeBackupArchive(const QString& archivePath, const std::vector<BackupArchiveFile>& files,
                        const QByteArray& manifest, quint64 largest)
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(archivePath, QStringLiteral("cannot be created: ") + archive.errorString());
    // Read once, so all entries carry the same time however long the writing takes.
    const QDateTime time = Clock::current().now();
    try {
        ZipWriter writer(archive, archivePath, largest);
        for (const BackupArchiveFile& file : files)
            writer.addFile(file.name, file.path, time);
        writer.addBytes(QStringLiteral("manifest.json"), manifest, time);
        writer.finish();
    } catch (const ZipLimitError&) {
        throw BackupException(BackupException::tooLarge());
    }
    // Buffered bytes may reach the disk only now, so a full disk can show here after all entries
    // seemed written.
    if (!archive.flush())
        throw FileError(archivePath, QStringLiteral("cannot be written: ") + archive.errorString());
    archive.close();
    // Closing can fail too, so the error state is read again after it.
    if (archive.error() != QFileDevice::NoError)
        throw FileError(archivePath, QStringLiteral("cannot be written: ") + archive.errorString());
}

}  // namespace tillora
