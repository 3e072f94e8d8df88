/*
 * Runs one check and turns its result into a decision, with the grace start kept on disk between
 * the two. check settles what needs no request first, then leaves the rest to the repository.
 * evaluate loads the stored start, asks UpdateSafetyGate, and starts a grace period when a
 * mandatory update is confirmed for the first time.
 */
#include "data/updates/update_service.h"

#include "data/app_version.h"
#include "data/central_api.h"
#include "data/diagnostics.h"

namespace tillora {

UpdateService::UpdateService(std::shared_ptr<UpdateRepository> repository, QString centralUrl)
    : repository_(std::move(repository)), centralUrl_(std::move(centralUrl))
{
}

QCoro::Task<UpdateCheckResult> UpdateService::check() const
{
    const qint64 build = appBuildNumber();
    const QString platform = QString::fromLatin1(kTillUpdatePlatform);
    if (!isServedUpdatePlatform(platform))
        co_return UpdateCheckResult::none(UpdateCheckOutcome::unsupportedPlatform, build);
    // Tested before the request, so a misconfigured build sends nothing; the outcome counts as a
    // failed check.
    if (isCentralUrlMisconfigured(centralUrl_)) {
        Diagnostics::note(QStringLiteral("update-check: skipped \u2014 release build has no TILLORA_CENTRAL_URL"));
        co_return UpdateCheckResult::none(UpdateCheckOutcome::misconfigured, build);
    }
    Diagnostics::note(QStringLiteral("update-check: asking for windows build %1").arg(build));
    // The repository is held for the wait: the service may go meanwhile.
    const std::shared_ptr<UpdateRepository> repository = repository_;
    co_return co_await repository->check(build, platform);
}

UpdateGateDecision UpdateService::evaluate(const UpdateCheckResult& result, const QDateTime& now) const
{
    const std::optional<QDateTime> start = grace_.loadStart();
    const UpdateGateDecision decision = UpdateSafetyGate::evaluate(start, now, result);
    const bool confirmed = decision.status == UpdateStatus::mandatoryWithinGrace ||
                           decision.status == UpdateStatus::mandatoryGraceExpired;
    if (confirmed) {
        // A stored start was already used for this decision, so it stands as it is.
        if (start)
            return decision;
        const QDateTime started = grace_.markSeen(now);
        Diagnostics::note(QStringLiteral("update-gate: mandatory update noticed, grace period started"));
        // Evaluated again with the start markSeen gives, so that the end of the grace period
        // follows from the start in force: 72 hours after it.
        return UpdateSafetyGate::evaluate(started, now, result);
    }
    if (start && decision.status != UpdateStatus::mandatoryUnverified)
        grace_.clear();
    return decision;
}

}  // namespace tillora
