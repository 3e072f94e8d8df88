#pragma once

#include "cloud/cloud_routes.h"
#include "cloud/cloud_state.h"

namespace tillora::cloud {

// The edge credential the demo restaurant's cloud knows, unless a test sets
// its own as the state's "edge_token".
inline constexpr auto kDemoEdgeToken = "demo-edge-token";

// The orders and rounds the cloud holds from edges, each uuid once:
// {uuid: {"request": the first body, "order_id", "reference_no"}}.
const Json& edgeOrdersHeld(const CloudState& state);
const Json& edgeRoundsHeld(const CloudState& state);

// A read that an edge makes with a bearer token ("X-Tillora-Client: edge")
// answers in the edge's form {"body": …} for the query's "branch_id"
// ("tables", "printers", "products" or "categories"); any other client gets
// `generic`. The state's "edge_branch_id" (else 1) is the branch of the edge
// credential.
CloudRoute edgeReadOr(const char* resource, CloudRoute generic);

}  // namespace tillora::cloud
