/*
 * Proposes a backup's file name and settles where the file goes. The dialog's answer decides: a
 * cancel ends with nothing, a chosen path is used, and a missing dialog leads to the documents
 * folder, which is asked for only then.
 */
#include "data/backup/backup_destination.h"

#include <QDir>
#include <QFileInfo>

#include "files/file_error.h"

namespace tillora {

QString suggestedBackupName(const std::optional<QString>& tenant, const QDateTime& localTime)
{
    const QString code = tenant && !tenant->isEmpty() ? *tenant : QStringLiteral("till");
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // The arguments are filled in together, so a "%2" inside the code stays as it is. Code "cafe"
    // on 5 March 2025 at 09:07 gives "tillora-backup-cafe-20250305-0907.zip".
    return QStringLiteral("tillora-backup-%1-%2%3%4-%5%6.zip")
        .arg(code, QString::number(date.year()), two(date.month()), two(date.day()), two(time.hour()),
             two(time.minute()));
}

// The dialog service is held by reference and must live until the task ends.
QCoro::Task<std::optional<BackupDestination>> chooseBackupDestination(platform::FileDialogService& dialogs,
                                                                      QString suggestedName,
                                                                      std::function<QString()> documentsFolder)
{
    const platform::FileDialogAnswer answer = co_await dialogs.saveFile(suggestedName);
    switch (answer.kind) {
    case platform::FileDialogAnswer::Kind::cancelled:
        co_return std::nullopt;
    case platform::FileDialogAnswer::Kind::chosen: {
        QString path = answer.path;
        // Only the last suffix counts: "till.ZIP" stays, and "till.tar" becomes "till.tar.zip".
        if (QFileInfo(path).suffix().compare(QStringLiteral("zip"), Qt::CaseInsensitive) != 0)
            path += QStringLiteral(".zip");
        co_return BackupDestination{path, true};
    }
    case platform::FileDialogAnswer::Kind::notAvailable:
        break;
    }
    const QString folder = documentsFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw FileError(folder, QStringLiteral("cannot be created"));
    co_return BackupDestination{QDir(folder).filePath(suggestedName), false};
}

}  // namespace tillora
