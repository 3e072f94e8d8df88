/*
 * Turns sync states into names and back; parsing searches with the same names the switch gives
 * out, so both directions agree.
 */
#include "edge/edge_order_sync_state.h"

namespace tillora {

const char* edgeOrderSyncStateName(EdgeOrderSyncState state)
{
    switch (state) {
    case EdgeOrderSyncState::local: return "local";
    case EdgeOrderSyncState::queued: return "queued";
    case EdgeOrderSyncState::pushing: return "pushing";
    case EdgeOrderSyncState::confirmed: return "confirmed";
    case EdgeOrderSyncState::rejected: return "rejected";
    case EdgeOrderSyncState::blocked: return "blocked";
    }
    return "local";
}

EdgeOrderSyncState parseEdgeOrderSyncState(const QString& name)
{
    // The comparison is exact, letter case included: "queued" is found, while "Queued" falls
    // through to local.
    for (const EdgeOrderSyncState state : kEdgeOrderSyncStates) {
        if (name == QLatin1String(edgeOrderSyncStateName(state)))
            return state;
    }
    return EdgeOrderSyncState::local;
}

}  // namespace tillora
