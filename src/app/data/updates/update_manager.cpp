/*
 * Decides when an update check runs, runs it and publishes the resulting decision. checkIfDue
 * leads to dueCheck, which either joins the running attempt or tests isDue and starts attempt. The
 * spacing and the failure count live in memory and start afresh with the process, while the last
 * success is read from its file. The coroutines hold the manager weakly across their waits, so it
 * may go while a request runs.
 */
#include "data/updates/update_manager.h"

#include "async/clock.h"
#include "async/completion.h"
#include "data/diagnostics.h"
#include "data/updates/update_cache_store.h"
#include "data/updates/update_providers.h"

namespace tillora {

UpdateManagerState UpdateManager::build(state::Ref&)
{
    UpdateManagerState start;
    start.decision.checkedAt = Clock::current().now();
    return start;
}

std::chrono::seconds UpdateManager::backOff(int failures)
{
    if (failures <= 0)
        return std::chrono::seconds(0);
    if (failures == 1)
        return std::chrono::seconds(300);
    if (failures == 2)
        return std::chrono::seconds(900);
    return std::chrono::seconds(3600);
}

bool UpdateManager::isDue(const QDateTime& now) const
{
    if (lastAttempt_) {
        const qint64 elapsed = lastAttempt_->msecsTo(now);
        if (elapsed < std::chrono::milliseconds(kMinimumSpacing).count())
            return false;
        // After one failure, 200 s pass the 60 s spacing but not the 300 s back-off, so the check
        // waits.
        if (elapsed < std::chrono::milliseconds(backOff(failuresInARow_)).count())
            return false;
    }
    const std::optional<QDateTime> lastSuccess = UpdateCacheStore().lastCheckedAt();
    if (!lastSuccess)
        return true;
    const QDateTime nowUtc = now.toUTC();
    // A success stamped in the future (the clock was ahead, then set right)
    // counts as none: else no check would run until the clock caught up.
    if (*lastSuccess > nowUtc)
        return true;
    return lastSuccess->msecsTo(nowUtc) >= std::chrono::milliseconds(kSuccessInterval).count();
}

QCoro::Task<> UpdateManager::checkIfDue()
{
    return dueCheck(weak_from_this());
}

QCoro::Task<> UpdateManager::dueCheck(std::weak_ptr<UpdateManager> weak)
{
    auto self = weak.lock();
    if (!self)
        co_return;
    const QDateTime now = Clock::current().now();
    if (self->inProgress_) {
        auto running = self->inProgress_;
        // Dropped before the wait, so that a waiting caller does not keep the manager alive.
        self.reset();
        co_await Completion::wait(std::move(running));
        co_return;
    }
    if (!self->isDue(now))
        co_return;
    auto running = std::make_shared<Completion>();
    // Set before the first wait: a second call that arrives during the request finds it and joins
    // instead of sending another.
    self->inProgress_ = running;
    self.reset();
    co_await attempt(weak, now);
    // Cleared only if it is still this attempt's own completion, and before finish, so that a
    // resumed waiter can start a new check.
    if (auto still = weak.lock(); still && still->inProgress_ == running)
        still->inProgress_.reset();
    // Runs even when the manager has gone, else the callers waiting on this attempt would hang.
    running->finish();
}

QCoro::Task<> UpdateManager::attempt(std::weak_ptr<UpdateManager> weak, QDateTime now)
{
    auto self = weak.lock();
    if (!self)
        co_return;
    // Noted before the request, so that a failed attempt spaces out the next one too.
    self->lastAttempt_ = now;
    try {
        const std::shared_ptr<UpdateService> service = self->ref().read(updateServiceProvider);
        self.reset();
        const UpdateCheckResult result = co_await service->check();
        self = weak.lock();
        // A manager that went or was unmounted during the request takes no result: count, stored
        // time and state stay as they were.
        if (!self || !self->mounted())
            co_return;
        const UpdateGateDecision decision = service->evaluate(result, now);
        if (countsAsSuccessfulCheck(result.outcome)) {
            self->failuresInARow_ = 0;
            UpdateCacheStore().record(now);
        } else {
            ++self->failuresInARow_;
        }
        self->setState(UpdateManagerState{decision});
    } catch (const std::exception&) {
        // An exception, such as one from building the service, lengthens the back-off like a
        // failed outcome; the last published decision stays.
        if (auto failed = weak.lock())
            ++failed->failuresInARow_;
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("update-manager"));
    }
}

namespace detail {

UpdateGateDecision readUpdateDecision(state::Ref& ref)
{
    return ref.watch(updateManagerProvider).decision;
}

}  // namespace detail

}  // namespace tillora
