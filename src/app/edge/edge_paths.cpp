/*
 * Builds the paths of the edge's files from the support folder, creating folders on the way. Each
 * path passes through root(), so asking for one touches the disk and can throw even when the file
 * itself is never opened. File names are checked at a single point before they are joined to a
 * folder.
 */
#include "edge/edge_paths.h"

#include <stdexcept>

#include <QDir>

#include "data/support_folder.h"
#include "files/atomic_file.h"
#include "files/file_error.h"

namespace tillora {

namespace {

QString madeFolder(const QString& path)
{
    // mkpath also succeeds when the folder is already there, so asking again for the same path
    // does no harm.
    if (!QDir().mkpath(path))
        throw FileError(path, QStringLiteral("the folder could not be created"));
    return path;
}

QString inFolder(const QString& folder, const QString& name)
{
    if (!isSafeFileName(name))
        throw std::invalid_argument("not a plain file name: " + name.toStdString());
    return folder + QLatin1Char('/') + name;
}

}  // namespace

QString EdgePaths::root()
{
    return madeFolder(supportFolder() + QStringLiteral("/edge"));
}

QString EdgePaths::identityFile()
{
    return inFolder(root(), QStringLiteral("identity.json"));
}

QString EdgePaths::keyFile()
{
    return inFolder(root(), QStringLiteral("edge_key.pem"));
}

QString EdgePaths::certFile()
{
    return inFolder(root(), QStringLiteral("edge_cert.pem"));
}

QString EdgePaths::devicesFile()
{
    return inFolder(root(), QStringLiteral("devices.json"));
}

QString EdgePaths::staffSessionsFile()
{
    return inFolder(root(), QStringLiteral("staff_sessions.json"));
}

QString EdgePaths::staffKeyFile()
{
    return inFolder(root(), QStringLiteral("staff_token.key"));
}

QString EdgePaths::branchConfigFile()
{
    return inFolder(root(), QStringLiteral("branch.json"));
}

QString EdgePaths::preferencesFile()
{
    return inFolder(root(), QStringLiteral("preferences.json"));
}

QString EdgePaths::ordersDir()
{
    return madeFolder(root() + QStringLiteral("/orders"));
}

QString EdgePaths::orderFile(const QString& uuid)
{
    // The suffix goes on before the check, so what is tested is the whole name that will be used,
    // not the bare uuid.
    return inFolder(ordersDir(), uuid + QStringLiteral(".json"));
}

QString EdgePaths::snapshotFile(const QString& resource)
{
    return inFolder(root(), QStringLiteral("snapshot_") + resource + QStringLiteral(".json"));
}

}  // namespace tillora
