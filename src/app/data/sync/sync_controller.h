#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "data/sync/sync_engine_state.h"
#include "state/state.h"

namespace tillora {

class Completion;
class PrinterImportNotifier;

// Holds the application-wide sync state; `syncNow` is the only way a sync
// pass starts. One pass runs at a time. A request made while one runs is not
// dropped: exactly one more pass runs when the running one ends, and every
// further request meanwhile folds into that one.
class SyncController : public state::Notifier<SyncEngineState>,
                       public std::enable_shared_from_this<SyncController> {
public:
    SyncEngineState build(state::Ref& ref) override;

    // Starts a pass, or asks for the one after the running pass. Completes
    // when the pass it started has ended, at once when it only asked. Never
    // fails; the outcome is only in the state.
    QCoro::Task<> syncNow();

    // Asks like syncNow and completes when the pass that covers this request
    // has ended: the pass it started, or the follow-up of the running one.
    // Gives the state that pass left. Never fails.
    QCoro::Task<SyncEngineState> syncAndWait();

    // Completes when the pass running now has ended, at once when none runs;
    // asks for nothing.
    QCoro::Task<> runningPassEnded();

private:
    struct Pass;

    // The pass that covers a request made now.
    std::shared_ptr<Pass> request();
    static QCoro::Task<> runPasses(std::shared_ptr<SyncController> self);
    static QCoro::Task<> runPass(std::shared_ptr<SyncController> self);
    static QCoro::Task<SyncEngineState> endOf(std::shared_ptr<Pass> pass);
    void startFollowUps();
    static QCoro::Task<> importIgnoringFailures(std::shared_ptr<PrinterImportNotifier> import);

    std::shared_ptr<Pass> running_;
    std::shared_ptr<Pass> next_;
};

inline const state::NotifierProvider<SyncController> syncControllerProvider({},
                                                                            {.name = "syncControllerProvider"});

}  // namespace tillora
