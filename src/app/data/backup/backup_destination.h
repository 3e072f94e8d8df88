#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include "file_dialog_service.h"

namespace tillora {

// "tillora-backup-<code>-<yyyymmdd>-<hhmm>.zip"; "till" stands for a missing
// or empty code.
QString suggestedBackupName(const std::optional<QString>& tenant, const QDateTime& localTime);

// Where a backup goes, and whether the save dialog said so.
struct BackupDestination {
    QString path;
    bool usedDialog = true;
};

// Asks the save dialog where to put the backup, proposing `suggestedName`.
// Nothing when the user cancels. A chosen name gets ".zip" unless it ends
// so already (in any case). A platform with no save dialog gets the
// documents folder (made when missing) with the suggested name. Other
// failures of the dialog are thrown.
QCoro::Task<std::optional<BackupDestination>> chooseBackupDestination(platform::FileDialogService& dialogs,
                                                                      QString suggestedName,
                                                                      std::function<QString()> documentsFolder);

}  // namespace tillora
