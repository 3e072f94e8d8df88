/*
 * Turns two changes into detached sync passes: the link coming up, and manual offline being
 * switched off. Each listener also checks the other's condition, so a pass starts only with the
 * link up and manual offline off.
 */
#include "data/sync/auto_sync.h"

#include "async/detached_task.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "data/sync/sync_controller.h"

namespace tillora {

namespace {

void startPass(state::Container& container)
{
    runDetached(container.notifier(syncControllerProvider)->syncNow(), QStringLiteral("auto-sync"));
}

bool holdsTrue(const state::AsyncValue<bool>* value)
{
    return value && value->dataOrNull() && *value->dataOrNull();
}

}  // namespace

bool AutoSync::build(state::Ref& ref)
{
    state::Container* container = &ref.container();
    ref.listen(connectivityStreamProvider, [container](const state::AsyncValue<bool>* previous,
                                                       const state::AsyncValue<bool>& next) {
        if (container->read(manualOfflineProvider))
            return;
        // Only the false → true edge counts; a loading start reads as false.
        if (holdsTrue(&next) && !holdsTrue(previous))
            startPass(*container);
    });
    ref.listen(manualOfflineProvider, [container](const bool* previous, const bool& next) {
        // Needs a known previous value of true: a first report with no previous value is no
        // switch-off.
        if (!(previous && *previous && !next))
            return;
        // With the link still down nothing starts here; the listener above does it when the link
        // returns.
        auto link = container->read(connectivityStreamProvider);
        if (link.valueOrNull() && *link.valueOrNull())
            startPass(*container);
    });
    return true;
}

}  // namespace tillora
