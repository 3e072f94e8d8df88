#include "files/durable_file.h"

#include <QFileInfo>

#include "files/atomic_file.h"

namespace tillora {

bool writeFileDurably(const QString& path, const QByteArray& contents, FolderSync syncFolder)
{
    // QSaveFile syncs the temporary file to the disk before its rename.
    if (!writeFileAtomically(path, contents))
        return false;
    if (syncFolder)
        syncFolder(QFileInfo(path).absolutePath());
    return true;
}

}  // namespace tillora
