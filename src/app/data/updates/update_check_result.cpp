/*
 * Sorts outcomes into checks that count and checks that failed, and tells by a fixed list which
 * platform names are served.
 */
#include "data/updates/update_check_result.h"

#include <QStringList>

namespace tillora {

bool countsAsSuccessfulCheck(UpdateCheckOutcome outcome)
{
    return outcome == UpdateCheckOutcome::upToDate || outcome == UpdateCheckOutcome::updateAvailable ||
           outcome == UpdateCheckOutcome::unsupportedPlatform;
}

bool isServedUpdatePlatform(const QString& platform)
{
    static const QStringList served{QStringLiteral("windows"), QStringLiteral("macos"), QStringLiteral("ios"),
                                    QStringLiteral("android")};
    // The match is exact and case-sensitive: "Windows" is not served.
    return served.contains(platform);
}

}  // namespace tillora
