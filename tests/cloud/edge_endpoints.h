#pragma once

#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The edge credential the demo restaurant's cloud knows, unless a test sets
// its own as the state's "edge_token".
inline constexpr auto kDemoEdgeToken = "demo-edge-token";

// The orders and rounds the cloud holds from edges, each uuid once:
// {uuid: {"request": the first body, "order_id", "reference_no"}}.
const Json& edgeOrdersHeld(const CloudState& state);
const Json& edgeRoundsHeld(const CloudState& state);

}  // namespace tillora::cloud
