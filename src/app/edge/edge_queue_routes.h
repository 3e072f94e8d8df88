#pragma once

#include "edge/edge_order_store.h"
#include "edge/edge_queue.h"
#include "edge/edge_server.h"

namespace tillora {

// GET /edge/v1/queue (the queue status), POST /edge/v1/queue/drain (the
// drain report; 409 when skipped) and POST /edge/v1/queue/retry-blocked
// ({"released": n}); 404 "not_found" for anything else under the prefix and
// 409 "not_configured" without a store. `store` (may be null) and the
// factory's targets must outlive the server.
EdgeRoute edgeQueueRoute(EdgeOrderStore* store, EdgeCloudOrdersFactory factory = {});

// {branch_id, can_push, draining, counts, queued, oldest_queued_at,
// foreign_held_back}.
Json edgeQueueStatus(const EdgeOrderStore& store, const EdgeBranchConfig& config);

}  // namespace tillora
