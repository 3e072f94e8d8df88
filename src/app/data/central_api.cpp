/*
 * Decodes the build's central API address and finds local hosts by a case-sensitive search
 * anywhere in the URL.
 */
#include "data/central_api.h"

#include "build_settings.h"

namespace tillora {

QString centralApiBaseUrl()
{
    return QString::fromUtf8(build::kCentralApiUrl);
}

bool isCentralUrlMisconfigured(const QString& url)
{
    return url.contains(QLatin1String("localhost")) || url.contains(QLatin1String("127.0.0.1"));
}

}  // namespace tillora
