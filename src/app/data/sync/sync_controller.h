#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "data/sync/sync_engine_state.h"
#include "state/state.h"

namespace tillora {

// Holds the application-wide sync state; `syncNow` is the only way a sync
// pass starts.
class SyncController : public state::Notifier<SyncEngineState>,
                       public std::enable_shared_from_this<SyncController> {
public:
    SyncEngineState build(state::Ref& ref) override;

    // Runs one pass unless one is running already (then returns at once: a
    // request during a pass is dropped, not queued). Never fails; the outcome
    // is only in the state.
    QCoro::Task<> syncNow();

private:
    static QCoro::Task<> runPass(std::shared_ptr<SyncController> self);
    void startFollowUps();
};

inline const state::NotifierProvider<SyncController> syncControllerProvider({},
                                                                            {.name = "syncControllerProvider"});

}  // namespace tillora
