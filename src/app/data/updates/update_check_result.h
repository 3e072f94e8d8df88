#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "data/updates/release_info.h"

namespace tillora {

// What one update check found.
enum class UpdateCheckOutcome {
    upToDate,             // no newer build for this till
    updateAvailable,      // a newer build exists (see latest)
    unsupportedPlatform,  // the platform is not served, or no release is published for it
    misconfigured,        // this build's central API address is a local one; nothing was asked
    networkUnavailable,   // the request failed in transport
    invalidResponse,      // any other failure, or a reply that could not be used
};

// The first three: the central API answered, so the check counts as done.
bool countsAsSuccessfulCheck(UpdateCheckOutcome outcome);

struct UpdateCheckResult {
    UpdateCheckOutcome outcome = UpdateCheckOutcome::invalidResponse;
    // The till's build as the reply states it, else the running build.
    qint64 currentBuild = 0;
    // Present only with updateAvailable.
    std::optional<ReleaseInfo> latest;
    bool mandatory = false;
    // The server's time of the check ("checked_at"), when it sent one that parses.
    std::optional<QDateTime> serverCheckedAt;
    // When the reply came, by the till's clock: the server's time is later
    // than the attempt's start by the trip there, so the gate measures it
    // against this time.
    std::optional<QDateTime> receivedAt;

    // No release, not mandatory, no server time.
    static UpdateCheckResult none(UpdateCheckOutcome outcome, qint64 currentBuild)
    {
        UpdateCheckResult result;
        result.outcome = outcome;
        result.currentBuild = currentBuild;
        return result;
    }

    bool operator==(const UpdateCheckResult&) const = default;
};

// The platform this till reports, and whether the central API serves it
// ("windows", "macos", "ios", "android").
inline constexpr auto kTillUpdatePlatform = "windows";
bool isServedUpdatePlatform(const QString& platform);

}  // namespace tillora
