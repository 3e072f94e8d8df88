#pragma once

#include <QString>

namespace tillora {

// The central API base URL of this build ("https://" + central domain + "/api/v1").
QString centralApiBaseUrl();

// True when `url` points at this machine ("localhost" or "127.0.0.1" in it);
// the update check won't trust such a build.
bool isCentralUrlMisconfigured(const QString& url = centralApiBaseUrl());

}  // namespace tillora
