#pragma once

#include <memory>

#include <QString>
#include <qcoro/qcorotask.h>

#include "edge/edge_branch_config.h"
#include "edge/edge_cloud_client.h"
#include "edge/edge_order.h"
#include "edge/edge_push_result.h"

namespace tillora {

// Posts orders and rounds to the restaurant's cloud with the branch's edge
// credential ("X-Edge-Token"; no bearer token) and reads the answer as a
// push outcome. One client per drain or single push, closed at its end.
class EdgeCloudOrders {
public:
    explicit EdgeCloudOrders(EdgeBranchConfig config, EdgeCloudClient::Limits limits = {});

    // Never throws: every failure is an outcome.
    QCoro::Task<EdgePushResult> push(EdgeOrder order);
    Json body(const EdgeOrder& order) const;
    Json roundBody(const EdgeOrder& order) const;
    // "/edge/orders/<parent, encoded as one segment>/rounds".
    static QString roundPath(const QString& parentUuid);
    void close();

private:
    EdgeBranchConfig config_;
    std::unique_ptr<EdgeCloudClient> client_;
};

}  // namespace tillora
