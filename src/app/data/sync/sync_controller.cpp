#include "data/sync/sync_controller.h"

#include "async/clock.h"
#include "async/detached_task.h"
#include "data/pos/offline_prefetch.h"
#include "data/printing/printer_import.h"
#include "data/remote/api_exception.h"
#include "data/sync/sync_service.h"

namespace tillora {

SyncEngineState SyncController::build(state::Ref&)
{
    return SyncEngineState{};
}

QCoro::Task<> SyncController::syncNow()
{
    // The test and the change to syncing happen before the first wait, so of
    // any number of calls only the first starts a pass.
    if (state().phase == SyncPhase::syncing)
        return []() -> QCoro::Task<> { co_return; }();
    return runPass(shared_from_this());
}

QCoro::Task<> SyncController::runPass(std::shared_ptr<SyncController> self)
{
    const SyncEngineState base = self->state();
    self->setState(base.copyWith(SyncPhase::syncing));
    std::optional<SyncEngineState> outcome;
    try {
        auto service = self->ref().read(syncServiceProvider);
        SyncReport report = co_await service->sync();
        outcome = SyncEngineState{SyncPhase::idle, Clock::current().now(), report, std::nullopt};
    } catch (const ApiException& error) {
        SyncPhase phase = SyncPhase::error;
        if (error.kind() == ApiErrorKind::network)
            phase = SyncPhase::offline;
        else if (error.kind() == ApiErrorKind::unauthorized)
            phase = SyncPhase::unauthorized;
        outcome = base.copyWith(phase, error.message());
    } catch (...) {
        outcome = base.copyWith(SyncPhase::error, describeError(std::current_exception()));
    }
    if (!self->mounted())
        co_return;
    const bool succeeded = outcome->phase == SyncPhase::idle;
    self->setState(std::move(*outcome));
    if (succeeded)
        self->startFollowUps();
}

void SyncController::startFollowUps()
{
    // Neither is waited for; their failures never touch the sync state.
    try {
        auto prefetch = ref().read(offlinePrefetchProvider);
        runDetached(prefetch->warm(), QStringLiteral("sync:prefetch"));
    } catch (...) {
        // Starting the refresh failed (no client yet): the next pass tries again.
    }
    try {
        auto import = ref().notifier(printerImportProvider);
        runDetached(import->run(), QStringLiteral("sync:printer-import"));
    } catch (...) {
        // Same as above: the import is a convenience, not part of the pass.
    }
}

}  // namespace tillora
