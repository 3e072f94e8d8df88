/*
 * Reduces the register state to a session status, a closed flag taken from that status, and the
 * session id.
 */
#include "data/pos/pos_session_status.h"

#include "data/pos/pos_controller.h"

namespace tillora {

// The order of the tests decides: an offline register that holds session id 5 is offline, not
// open, and a null id counts as closed only once sessionKnown is set.
PosSessionStatus posSessionStatusOf(const state::AsyncValue<PosState>& register_)
{
    const PosState* state = register_.valueOrNull();
    if (!state)
        return PosSessionStatus::notLoaded;
    if (state->offline)
        return PosSessionStatus::offline;
    if (!state->sessionId.is_null())
        return PosSessionStatus::open;
    if (state->sessionKnown)
        return PosSessionStatus::closed;
    return PosSessionStatus::unanswered;
}

namespace detail {

PosSessionStatus readPosSessionStatus(state::Ref& ref)
{
    return posSessionStatusOf(ref.watch(posControllerProvider));
}

bool readPosSessionClosed(state::Ref& ref)
{
    return ref.watch(posSessionStatusProvider) == PosSessionStatus::closed;
}

Json readPosSessionId(state::Ref& ref)
{
    const PosState* state = ref.watch(posControllerProvider).valueOrNull();
    return state ? state->sessionId : Json();
}

}  // namespace detail

}  // namespace tillora
