/*
 * Serves the HTTP face of the order queue: one handler picks the action by exact method and path,
 * and builds a short-lived EdgeQueue where orders must move. The status needs no EdgeQueue object;
 * it is read from the store, the branch configuration and the process-wide draining flag.
 */
#include "edge/edge_queue_routes.h"

namespace tillora {

namespace {

// The store is checked before the path, so without one even an unknown path answers 409, not 404.
QCoro::Task<EdgeReply> handleQueue(EdgeOrderStore* store, EdgeCloudOrdersFactory factory, EdgeRouteRequest call)
{
    if (!store || !call.branch)
        co_return EdgeReply::error(409, "not_configured");
    const QByteArray path = call.request.path();
    const QByteArray& method = call.request.method;
    if (method == "GET" && path == "/edge/v1/queue")
        co_return EdgeReply{200, edgeQueueStatus(*store, *call.branch)};
    if (method == "POST" && path == "/edge/v1/queue/drain") {
        // The queue lives in this coroutine's frame, so it stays valid while the drain is
        // suspended.
        EdgeQueue queue(*store, *call.branch, std::move(factory));
        const EdgeDrainReport report = co_await queue.drain();
        co_return EdgeReply{report.skipped ? 409 : 200, report.toJson()};
    }
    if (method == "POST" && path == "/edge/v1/queue/retry-blocked") {
        EdgeQueue queue(*store, *call.branch, std::move(factory));
        co_return EdgeReply{200, Json{{"released", queue.retryBlocked()}}};
    }
    co_return EdgeReply::error(404, "not_found");
}

}  // namespace

Json edgeQueueStatus(const EdgeOrderStore& store, const EdgeBranchConfig& config)
{
    Json counts = Json::object();
    qint64 queued = 0;
    for (const auto& [state, count] : store.countsByState()) {
        counts[edgeOrderSyncStateName(state)] = count;
        if (state == EdgeOrderSyncState::queued)
            queued = count;
    }
    const std::vector<EdgeOrder> turns = store.drainable();
    Json oldest = nullptr;
    // An order without a queue time counts from when it was placed; with nothing to drain the
    // field stays null.
    if (!turns.empty())
        oldest = edgeTimeText(turns.front().queuedAt.value_or(turns.front().placedAt));
    return Json{{"branch_id", store.branchId()},
                {"can_push", config.canPushOrders()},
                {"draining", EdgeQueue::isDraining()},
                {"counts", std::move(counts)},
                {"queued", queued},
                {"oldest_queued_at", std::move(oldest)},
                {"foreign_held_back", store.foreignHeldBack()}};
}

EdgeRoute edgeQueueRoute(EdgeOrderStore* store, EdgeCloudOrdersFactory factory)
{
    return [store, factory = std::move(factory)](EdgeRouteRequest call) {
        // The factory is copied for each call, which lets the handler move its own copy away.
        return handleQueue(store, factory, std::move(call));
    };
}

}  // namespace tillora
