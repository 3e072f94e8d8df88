#pragma once

#include <chrono>
#include <optional>

#include <QDateTime>

#include "data/updates/update_check_result.h"

namespace tillora {

// In this order: the banner picks its row by it.
enum class UpdateStatus {
    unknown,                // no check has finished yet, or the last one failed
    upToDate,               // nothing newer for this till (or nothing published for it)
    optional,               // a newer build, not mandatory
    mandatoryUnverified,    // mandatory, but the server's check time is missing, ahead, or over 24 h old
    mandatoryWithinGrace,   // mandatory, confirmed, and the grace period runs
    mandatoryGraceExpired,  // mandatory, confirmed, and the grace period is over: no new sales
};

struct UpdateGateDecision {
    UpdateStatus status = UpdateStatus::unknown;
    // When the decision was made: the start of the attempt behind it, local time.
    QDateTime checkedAt;
    // With optional and the mandatory statuses.
    std::optional<ReleaseInfo> latest;
    // UTC; with mandatoryWithinGrace and mandatoryGraceExpired.
    std::optional<QDateTime> graceEndsAt;

    // False only once the grace period is over.
    bool allows() const { return status != UpdateStatus::mandatoryGraceExpired; }
    // What was left of the grace period when the decision was made (zero
    // once over); it does not count down afterwards.
    std::optional<std::chrono::milliseconds> remainingGrace() const;

    bool operator==(const UpdateGateDecision&) const = default;
};

// The rule from one check's result to a decision; no I/O.
struct UpdateSafetyGate {
    static constexpr std::chrono::hours kGracePeriod{72};
    // How old the server's check time may be for a mandatory update to count as confirmed.
    static constexpr std::chrono::hours kConfirmationWindow{24};

    // `graceStart` (UTC) is the stored start of the grace period, if any;
    // without one, a confirmed mandatory update starts it at `now`. The
    // server's check time counts as confirmed when it lies 0 to 24 hours
    // before the result's receipt (`now` when the result has none).
    static UpdateGateDecision evaluate(const std::optional<QDateTime>& graceStart, const QDateTime& now,
                                       const UpdateCheckResult& result);
};

}  // namespace tillora
