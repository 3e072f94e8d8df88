#include "data/app_version.h"

#include "build_settings.h"

namespace tillora {

QString appVersion()
{
    return QString::fromUtf8(build::kVersion);
}

}  // namespace tillora
