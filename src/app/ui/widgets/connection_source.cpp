/*
 * Joins four providers of the state container into one snapshot and one signal. The constructor
 * listens to all four and emits changed without a value, so a receiver calls inputs() to read the
 * current state. syncNow and toggleOffline act on the notifiers of two of those same providers.
 */
#include "ui/widgets/connection_source.h"

#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "data/sync/pending_push_count.h"
#include "data/sync/sync_controller.h"

namespace tillora {

ConnectionSource::ConnectionSource(state::Container& container, QObject* parent)
    : QObject(parent), container_(container.weak())
{
    // Old and new values are both ignored, which lets one generic lambda serve providers of
    // different types.
    const auto notify = [this](const auto&, const auto&) { emit changed(); };
    subscriptions_.push_back(container.listen(manualOfflineProvider, notify));
    subscriptions_.push_back(container.listen(connectivityStreamProvider, notify));
    subscriptions_.push_back(container.listen(syncControllerProvider, notify));
    subscriptions_.push_back(container.listen(pendingPushCountProvider, notify));
}

ConnectionInputs ConnectionSource::inputs() const
{
    ConnectionInputs inputs;
    if (!container_)
        return inputs;
    inputs.manualOffline = container_->read(manualOfflineProvider);
    // The latest value of the link; none before the first, or after a failure.
    const auto& link = container_->read(connectivityStreamProvider);
    if (!link.isError()) {
        if (const bool* online = link.valueOrNull())
            inputs.online = *online;
    }
    inputs.sync = container_->read(syncControllerProvider);
    // A missing count (not known yet, or failed) counts as 0.
    const auto& pending = container_->read(pendingPushCountProvider);
    // The error test is separate, so a failed count gives 0 even if it still carries a value.
    if (const qint64* count = pending.valueOrNull(); count && !pending.isError())
        inputs.pending = *count;
    return inputs;
}

namespace {

// syncNow is a plain function, not a coroutine; this gives it a finished task to return when the
// container is gone.
QCoro::Task<> nothingToDo()
{
    co_return;
}

}  // namespace

QCoro::Task<> ConnectionSource::syncNow()
{
    if (!container_)
        return nothingToDo();
    return container_->notifier(syncControllerProvider)->syncNow();
}

void ConnectionSource::toggleOffline()
{
    if (container_)
        container_->notifier(manualOfflineProvider)->toggle();
}

}  // namespace tillora
