/*
 * Finds the assets folder by trying the environment variable, then the folder beside the
 * executable, then the source checkout, afresh on each call.
 */
#include "assets/asset_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "build_settings.h"

namespace tillora {

QString assetsRoot()
{
    const QString fromEnvironment = qEnvironmentVariable("TILLORA_ASSETS");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    // The executable's folder is only known once an application object exists; before that the
    // search falls through to the checkout.
    if (QCoreApplication::instance()) {
        const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets");
        if (QFileInfo(shipped).isDir())
            return shipped;
    }
    // A test binary run from the build tree: the source checkout's assets.
    return QString::fromUtf8(build::kSourceAssetsDir);
}

QString assetPath(const QString& relative)
{
    QString path = relative;
    // The prefix is seven characters long, so "assets/logo.svg" becomes "logo.svg".
    if (path.startsWith(QStringLiteral("assets/")))
        path = path.mid(7);
    return assetsRoot() + QLatin1Char('/') + path;
}

}  // namespace tillora
