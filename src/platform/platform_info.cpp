/*
 * Names the platform at compile time; a build for anything but Windows answers "linux".
 */
#include "platform_info.h"

namespace tillora::platform {

QString platformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QStringLiteral("linux");
#endif
}

}  // namespace tillora::platform
