#pragma once

#include <QString>

#include "cloud/cloud_routes.h"
#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The maker's central API as the stand-in serves it (StandinCloud's central
// option): GET "app/version/check" under "/api/v1" with "platform" and
// "build". A platform without a published release answers 204; one with a
// release answers 200 with the release under "body" and "checked_at" the
// current clock's time in UTC. Tests script other replies over it.
void registerCentralEndpoints(CloudRoutes& routes);

struct CentralRelease {
    QString version;
    qint64 buildNumber = 0;
    bool mandatory = false;
    // Language code -> notes; may be empty.
    Json releaseNotes = Json::object();
};

// Makes `release` the latest for `platform` ("windows").
void publishRelease(CloudState& state, const QString& platform, const CentralRelease& release);
// No release for `platform` any more: its checks answer 204.
void withdrawRelease(CloudState& state, const QString& platform);

}  // namespace tillora::cloud
