#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include "data/updates/update_gate.h"
#include "state/state.h"

namespace tillora {

class Completion;

struct UpdateManagerState {
    UpdateGateDecision decision;

    bool operator==(const UpdateManagerState&) const = default;
};

// When the till asks for a newer build, and the decision it publishes. There
// is no timer: the shell calls checkIfDue once after each shell screen's
// first frame. A check is due when the last successful one of this build is
// 6 hours old (or there is none); within one process an attempt also waits
// 60 s after the previous one, and 300, 900 or 3600 s after one, two or three
// and more failures in a row. One attempt runs at a time.
class UpdateManager : public state::Notifier<UpdateManagerState>, public std::enable_shared_from_this<UpdateManager> {
public:
    static constexpr std::chrono::seconds kMinimumSpacing{60};
    static constexpr std::chrono::hours kSuccessInterval{6};

    // unknown, evaluated now.
    UpdateManagerState build(state::Ref& ref) override;

    // Runs one check when it is due; during an attempt, waits for that one
    // instead. Never throws.
    QCoro::Task<> checkIfDue();

    // The back-off after `failures` failed attempts in a row (none for 0).
    static std::chrono::seconds backOff(int failures);

private:
    bool isDue(const QDateTime& now) const;
    static QCoro::Task<> dueCheck(std::weak_ptr<UpdateManager> self);
    static QCoro::Task<> attempt(std::weak_ptr<UpdateManager> self, QDateTime now);

    std::optional<QDateTime> lastAttempt_;
    int failuresInARow_ = 0;
    std::shared_ptr<Completion> inProgress_;
};

namespace detail {
UpdateGateDecision readUpdateDecision(state::Ref& ref);
}  // namespace detail

// The one manager of the process; never disposed.
inline const state::NotifierProvider<UpdateManager> updateManagerProvider({}, {.name = "updateManagerProvider"});
// The manager's current decision; changes whenever it publishes.
inline const state::Provider<UpdateGateDecision> updateDecisionProvider(detail::readUpdateDecision,
                                                                        {.name = "updateDecisionProvider"});

}  // namespace tillora
