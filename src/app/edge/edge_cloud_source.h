#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "edge/edge_branch_config.h"
#include "edge/edge_server.h"
#include "edge/edge_snapshots.h"
#include "json/json.h"

namespace tillora {

class EdgeCloudClient;

// An open till session of the branch, as the cloud lists them.
struct EdgeOpenSession {
    qint64 registerId = 0;
    std::optional<QString> registerName;
    qint64 sessionId = 0;

    friend bool operator==(const EdgeOpenSession&, const EdgeOpenSession&) = default;
};

// The cloud's answer about a table's active order, whatever its status.
struct EdgeActiveOrderAnswer {
    int status = 0;
    Json body = Json::object();
};

// The edge's reads from the cloud for its branch: the six snapshot resources,
// the open till sessions and a table's active order. Four resources go with
// the branch's bearer token, the rest with the edge credential alone. No
// read throws: a failure is nothing, with a note (or a record under its
// tag). Closing drops whatever is still open.
class EdgeCloudSource {
public:
    explicit EdgeCloudSource(EdgeBranchConfig config);
    ~EdgeCloudSource();
    EdgeCloudSource(const EdgeCloudSource&) = delete;
    EdgeCloudSource& operator=(const EdgeCloudSource&) = delete;

    // A fresh snapshot for the configured branch; nothing is stored here.
    QCoro::Task<std::optional<EdgeSnapshot>> fetch(QString resource);
    QCoro::Task<std::optional<QList<EdgeOpenSession>>> fetchOpenSessions();
    QCoro::Task<std::optional<EdgeActiveOrderAnswer>> fetchActiveOrder(qint64 tableId);
    static bool usesEdgeCredential(const QString& resource);
    void close();

private:
    EdgeBranchConfig config_;
    // One client per credential: their headers differ.
    std::unique_ptr<EdgeCloudClient> bearer_;
    std::unique_ptr<EdgeCloudClient> edge_;
};

// POST /edge/v1/refresh: every resource fetched in turn, each one got saved
// over its file; {"refreshed": […], "unavailable": […]}.
EdgeRoute edgeRefreshRoute();
// GET /edge/v1/tables/<id>/active-order: the cloud's answer handed on.
EdgeRoute edgeActiveOrderRoute();

}  // namespace tillora
