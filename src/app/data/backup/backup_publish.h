#pragma once

#include <QString>

#include "files/durable_file.h"

namespace tillora {

// Copies the finished archive to `destination` through a temporary file
// beside it and a rename, so a failure leaves whatever was at the
// destination as it was and no partial file; then syncs the folder. Gives
// the size of the saved file, read back. Blocking file work: run it on a
// thread of its own. Throws BackupException("Could not save the backup to
// that location", the cause).
qint64 publishBackup(const QString& archivePath, const QString& destination, FolderSync syncFolder);

}  // namespace tillora
