/*
 * Maps the single folder id it knows to the user's XDG data folder and throws for other ids;
 * without a usable XDG_DATA_HOME or a HOME it returns nullopt.
 */
#include "known_folder.h"

#include <QDir>

namespace tillora::platform {

std::optional<QString> knownFolderPath(const QString& id)
{
    if (id.compare(QLatin1String(kRoamingAppDataId), Qt::CaseInsensitive) != 0)
        throw KnownFolderError("no Linux counterpart for known folder " + id.toStdString(), 0);
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        return QDir::cleanPath(dataHome);
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        return std::nullopt;
    // The XDG default: a HOME of /home/user/ gives /home/user/.local/share, the doubled slash
    // removed by cleanPath.
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

}  // namespace tillora::platform
