/*
 * Carries a backup failure as a message with an optional technical detail, and lists the fixed
 * messages. The constructor and toString() both join the parts through textOf, so what() and
 * toString() read the same.
 */
#include "data/backup/backup_exception.h"

namespace tillora {

namespace {

QString textOf(const QString& message, const std::optional<QString>& detail)
{
    // A detail that is present but empty still adds the ": ".
    return detail ? message + QStringLiteral(": ") + *detail : message;
}

}  // namespace

// The base class is initialized first, so textOf reads both arguments before they are moved into
// the members.
BackupException::BackupException(QString message, std::optional<QString> detail)
    : std::runtime_error(textOf(message, detail).toStdString()), message_(std::move(message)), detail_(std::move(detail))
{
}

QString BackupException::toString() const
{
    return textOf(message_, detail_);
}

QString BackupException::noDatabase()
{
    return QStringLiteral("There is no database on this device to back up yet");
}

QString BackupException::unreadableDatabase()
{
    return QStringLiteral("Could not read the database file");
}

QString BackupException::tooLarge()
{
    return QStringLiteral("The database is too large to back up to a single file");
}

QString BackupException::notSaved()
{
    return QStringLiteral("Could not save the backup to that location");
}

QString BackupException::notCreated()
{
    return QStringLiteral("Could not create the backup");
}

}  // namespace tillora
