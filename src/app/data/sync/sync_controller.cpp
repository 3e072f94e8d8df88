#include "data/sync/sync_controller.h"

#include "async/clock.h"
#include "async/completion.h"
#include "async/detached_task.h"
#include "data/expected_failure.h"
#include "data/pos/offline_prefetch.h"
#include "data/printing/printer_import.h"
#include "data/remote/api_exception.h"
#include "data/sync/sync_service.h"

namespace tillora {

// One pass as its requesters wait for it.
struct SyncController::Pass {
    std::shared_ptr<Completion> ended = std::make_shared<Completion>();
    SyncEngineState outcome;
};

SyncEngineState SyncController::build(state::Ref&)
{
    return SyncEngineState{};
}

std::shared_ptr<SyncController::Pass> SyncController::request()
{
    if (running_) {
        if (!next_)
            next_ = std::make_shared<Pass>();
        return next_;
    }
    // Set before the first wait, so of any number of calls only the first
    // starts the passes.
    running_ = std::make_shared<Pass>();
    auto started = running_;
    runDetached(runPasses(shared_from_this()), QStringLiteral("sync"));
    return started;
}

QCoro::Task<> SyncController::syncNow()
{
    const bool starts = !running_;
    auto pass = request();
    return Completion::wait(starts ? pass->ended : nullptr);
}

QCoro::Task<SyncEngineState> SyncController::syncAndWait()
{
    return endOf(request());
}

QCoro::Task<> SyncController::runningPassEnded()
{
    return Completion::wait(running_ ? running_->ended : nullptr);
}

QCoro::Task<SyncEngineState> SyncController::endOf(std::shared_ptr<Pass> pass)
{
    co_await Completion::wait(pass->ended);
    co_return pass->outcome;
}

QCoro::Task<> SyncController::runPasses(std::shared_ptr<SyncController> self)
{
    while (self->running_) {
        co_await runPass(self);
        auto ended = std::exchange(self->running_, nullptr);
        ended->outcome = self->mounted() ? self->state() : ended->outcome;
        // Gone with its holder: nobody asks again, but the waiters hear of it.
        if (!self->mounted() && self->next_)
            std::exchange(self->next_, nullptr)->ended->finish();
        self->running_ = std::exchange(self->next_, nullptr);
        ended->ended->finish();
    }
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
        // Any other failure shows as an error with its text; a fault of the
        // program goes to the log as well.
        recordUnexpected(std::current_exception(), QStringLiteral("sync"));
        outcome = base.copyWith(SyncPhase::error, describeError(std::current_exception()));
    }
    if (!self->mounted())
        co_return;
    const bool succeeded = outcome->phase == SyncPhase::idle;
    self->setState(std::move(*outcome));
    if (succeeded)
        self->startFollowUps();
}

// An import that fails after a pass (offline, no right to read the printers,
// a malformed row) is tried again after the next one; only a fault of the
// program is logged.
QCoro::Task<> SyncController::importIgnoringFailures(std::shared_ptr<PrinterImportNotifier> import)
{
    try {
        co_await import->run();
    } catch (...) {
        recordUnexpected(std::current_exception(), QStringLiteral("sync:printer-import"));
    }
}

void SyncController::startFollowUps()
{
    // Neither is waited for; their failures never touch the sync state.
    try {
        auto prefetch = ref().read(offlinePrefetchProvider);
        runDetached(prefetch->warm(), QStringLiteral("sync:prefetch"));
    } catch (...) {
        // Starting the refresh failed (no client yet): the next pass tries again.
        recordUnexpected(std::current_exception(), QStringLiteral("sync:prefetch"));
    }
    try {
        runDetached(importIgnoringFailures(ref().notifier(printerImportProvider)),
                    QStringLiteral("sync:printer-import"));
    } catch (...) {
        // Same as above: the import is a convenience, not part of the pass.
        recordUnexpected(std::current_exception(), QStringLiteral("sync:printer-import"));
    }
}

}  // namespace tillora
