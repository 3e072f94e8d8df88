#pragma once

#include <array>

#include <QString>

namespace tillora {

// Where an order stands on its way to the cloud; stored by its name.
enum class EdgeOrderSyncState { local, queued, pushing, confirmed, rejected, blocked };

inline constexpr std::array<EdgeOrderSyncState, 6> kEdgeOrderSyncStates = {
    EdgeOrderSyncState::local,     EdgeOrderSyncState::queued,   EdgeOrderSyncState::pushing,
    EdgeOrderSyncState::confirmed, EdgeOrderSyncState::rejected, EdgeOrderSyncState::blocked};

const char* edgeOrderSyncStateName(EdgeOrderSyncState state);
// The state of that name; `local` for any other text.
EdgeOrderSyncState parseEdgeOrderSyncState(const QString& name);

}  // namespace tillora
