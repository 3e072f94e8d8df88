/*
 * Builds the edge's parts from their files, wires them into routes and a server, and starts that
 * server. The order matters: the identity supplies the certificate's name, the branch decides
 * whether there is an order store, and the server is made from parts already loaded. The runtime
 * owns them all and must outlive the use of its routes, which are handed raw pointers to the order
 * store. Its server member is declared after those parts and so is destroyed before them.
 */
#include "edge/edge_entrypoint.h"

#include <exception>

#include "data/diagnostics.h"
#include "edge/edge_cloud_source.h"
#include "edge/edge_order_routes.h"
#include "edge/edge_queue_routes.h"
#include "edge/edge_raster_probe.h"
#include "edge/edge_snapshots.h"
#include "edge/edge_staff_api.h"
#include "files/file_error.h"
#include "folder_sync.h"

namespace tillora {

int EdgeRuntime::portShown() const
{
    if (server) {
        // Without a bound port the default is shown even if the launch asked for another: a launch
        // on 9000 that did not bind shows 8788.
        if (const auto bound = server->boundPort())
            return *bound;
    }
    return kDefaultEdgePort;
}

std::unique_ptr<EdgeRuntime> startEdge(const EdgeLaunch& launch)
{
    auto edge = std::make_unique<EdgeRuntime>();
    edge->identity = EdgeIdentity::loadOrCreate();
    edge->tls = EdgeTls::loadOrCreate(QStringLiteral("Corvath Edge ") + edge->identity.edgeId);
    edge->devices = EdgeDeviceStore::load();
    edge->branch = EdgeBranchConfig::load();
    if (!edge->branch) {
        Diagnostics::note(QStringLiteral("edge: no branch configuration — read endpoints will report not_configured"));
    } else if (const QString refusal = edge->branch->cloudBaseUrlRefusal(); !refusal.isEmpty()) {
        // The tokens would travel in the clear: every cloud call answers as
        // unreachable, while the tablets' routes keep working.
        Diagnostics::note(QStringLiteral("edge: cloud calls are off, nothing is sent to the cloud: ") + refusal);
    }
    // Without a branch this stays null, and the order and queue routes below are handed that null
    // pointer.
    if (edge->branch)
        edge->orders = EdgeOrderStore::load(edge->branch->branchId, &platform::syncFolder);
    edge->staff = EdgeStaffStore::load();
    // Just a FileError is absorbed here; another exception would end the start-up.
    try {
        edge->staff.pruneExpired();
    } catch (const FileError&) {
        // The expired sessions are gone from memory; the file catches up at
        // its next write.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-start"));
    }

    EdgeRoutes routes;
    routes.snapshot = edgeSnapshotRoute();
    routes.refresh = edgeRefreshRoute();
    routes.raster = edgeRasterRoute();
    routes.activeOrder = edgeActiveOrderRoute();
    routes.orders = edgeOrderRoute(edge->orders.get(), edge->staff);
    routes.queue = edgeQueueRoute(edge->orders.get());
    routes.staff = edgeStaffRoute(edge->staff);
    const int port = launch.port.value_or(kDefaultEdgePort);
    edge->server = std::make_unique<EdgeServer>(edge->identity, edge->devices, edge->pairing, edge->tls, port,
                                                edge->branch, routes);
    // After a failure the server object still exists, so code that needs a running server must ask
    // for its bound port, not test the pointer.
    try {
        edge->server->start();
    } catch (const std::exception&) {
        // The window still opens and shows the server as not running.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-start"));
    }
    edge->preferences = EdgePreferences::load();
    return edge;
}

}  // namespace tillora
