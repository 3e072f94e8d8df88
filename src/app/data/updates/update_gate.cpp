/*
 * Turns one check's result into a decision by narrowing it step by step: failed, nothing newer,
 * optional, unconfirmed, then within or past the grace period. Each step returns early, so the
 * later ones can rely on what the earlier ones ruled out. The times come in as arguments, and the
 * same input gives the same decision.
 */
#include "data/updates/update_gate.h"

namespace tillora {

std::optional<std::chrono::milliseconds> UpdateGateDecision::remainingGrace() const
{
    if (!graceEndsAt)
        return std::nullopt;
    // msecsTo compares instants, so a local checkedAt and a UTC end can be mixed.
    const qint64 left = checkedAt.msecsTo(*graceEndsAt);
    return std::chrono::milliseconds(left > 0 ? left : 0);
}

UpdateGateDecision UpdateSafetyGate::evaluate(const std::optional<QDateTime>& graceStart, const QDateTime& now,
                                              const UpdateCheckResult& result)
{
    UpdateGateDecision decision;
    decision.checkedAt = now;
    if (!countsAsSuccessfulCheck(result.outcome)) {
        decision.status = UpdateStatus::unknown;
        return decision;
    }
    decision.status = UpdateStatus::upToDate;
    // The builds are compared here as well: with 15 running and 15 published, the till is up to
    // date even if the reply says otherwise.
    if (result.outcome != UpdateCheckOutcome::updateAvailable || !result.latest ||
        result.currentBuild >= result.latest->buildNumber)
        return decision;

    decision.latest = result.latest;
    if (!result.mandatory) {
        decision.status = UpdateStatus::optional;
        return decision;
    }
    const QDateTime nowUtc = now.toUTC();
    const QDateTime replyUtc = result.receivedAt.value_or(now).toUTC();
    const bool confirmed = result.serverCheckedAt && [&] {
        // Start 10:00:00, server 10:00:01, reply 10:00:02: the age is 1 s.
        const qint64 age = result.serverCheckedAt->toUTC().msecsTo(replyUtc);
        return age >= 0 && age <= std::chrono::milliseconds(kConfirmationWindow).count();
    }();
    if (!confirmed) {
        decision.status = UpdateStatus::mandatoryUnverified;
        return decision;
    }
    const QDateTime start = graceStart ? graceStart->toUTC() : nowUtc;
    decision.graceEndsAt = start.addMSecs(std::chrono::milliseconds(kGracePeriod).count());
    // A start at Monday 09:00 UTC ends on Thursday 09:00, and that very moment already counts as
    // expired.
    decision.status = nowUtc < *decision.graceEndsAt ? UpdateStatus::mandatoryWithinGrace
                                                      : UpdateStatus::mandatoryGraceExpired;
    return decision;
}

}  // namespace tillora
