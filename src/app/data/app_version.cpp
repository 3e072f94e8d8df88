#include "data/app_version.h"

#include "build_settings.h"

namespace tillora {

QString appVersion()
{
    return QString::fromUtf8(build::kVersion);
}

int appBuildNumber()
{
    // Read from the one version setting, so the two never disagree.
    const QString version = appVersion();
    const qsizetype plus = version.indexOf(u'+');
    if (plus < 0)
        return 0;
    bool ok = false;
    const int build = version.mid(plus + 1).toInt(&ok);
    return ok ? build : 0;
}

}  // namespace tillora
