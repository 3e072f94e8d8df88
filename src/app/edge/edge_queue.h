#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <qcoro/qcorotask.h>

#include "edge/edge_branch_config.h"
#include "edge/edge_cloud_orders.h"
#include "edge/edge_drain_report.h"
#include "edge/edge_order_store.h"

namespace tillora {

// Makes the cloud client of one drain or one single push.
using EdgeCloudOrdersFactory = std::function<std::unique_ptr<EdgeCloudOrders>(const EdgeBranchConfig&)>;

// Carries queued orders to the cloud, one after the other: a drain of every
// queued order, the push of one order, the release of blocked ones. Made for
// each request that needs it; it keeps nothing between requests but the
// process-wide draining flag. The store and the factory must outlive it.
class EdgeQueue {
public:
    EdgeQueue(EdgeOrderStore& store, EdgeBranchConfig config, EdgeCloudOrdersFactory factory = {});

    // Pushes every queued order in drain order; a blocked one ends it. A
    // failure outside the cloud call (a file that can't be written) reaches
    // the caller, the flag cleared and the client closed.
    QCoro::Task<EdgeDrainReport> drain();
    // One push of that order, whatever its state (a local one is queued
    // first; a confirmed one answers confirmed without a call). Nothing when
    // the store doesn't hold it or the branch can't push.
    QCoro::Task<std::optional<EdgePushOutcome>> pushOne(QString uuid);
    // Every blocked order back to queued; how many.
    qint64 retryBlocked();

    // Set while a drain runs, in the whole process.
    static bool isDraining();

private:
    QCoro::Task<EdgePushOutcome> push(EdgeCloudOrders& client, EdgeOrder order);
    std::unique_ptr<EdgeCloudOrders> makeClient() const;

    EdgeOrderStore& store_;
    EdgeBranchConfig config_;
    EdgeCloudOrdersFactory factory_;
};

}  // namespace tillora
