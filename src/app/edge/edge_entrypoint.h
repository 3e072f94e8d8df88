#pragma once

#include <memory>
#include <optional>

#include <QObject>

#include "data/edge_launch.h"
#include "edge/edge_branch_config.h"
#include "edge/edge_devices.h"
#include "edge/edge_identity.h"
#include "edge/edge_order_store.h"
#include "edge/edge_pairing.h"
#include "edge/edge_preferences.h"
#include "edge/edge_server.h"
#include "edge/edge_staff.h"
#include "edge/edge_tls.h"

namespace tillora {

// Everything the edge start-up builds, for the life of the process: the
// status window is given these and nothing else. The edge shares no state
// holders with the till and opens no database.
class EdgeRuntime : public QObject {
    Q_OBJECT
public:
    EdgeIdentity identity;
    EdgeTls tls;
    EdgeDeviceStore devices;
    EdgePairing pairing{kEdgePairingCodeLifetime};
    std::optional<EdgeBranchConfig> branch;
    // With a branch only.
    std::unique_ptr<EdgeOrderStore> orders;
    EdgeStaffStore staff;
    std::unique_ptr<EdgeServer> server;
    EdgePreferences preferences;

    // The port the window and the pairing payload show: the bound one, else
    // the default.
    int portShown() const;
};

// The edge start-up after the diagnostics log has been started for the edge
// role, step by step: identity, TLS material (common name "Corvath Edge " +
// edge id), devices, pairing, branch configuration, the port (the launch's,
// else 8788), the server and its start (a failure is logged as "edge-start"
// and the start-up goes on, unbound), preferences. What the identity and TLS
// steps throw (a file that cannot be written, an edge folder that cannot be
// made) ends the start-up.
std::unique_ptr<EdgeRuntime> startEdge(const EdgeLaunch& launch);

}  // namespace tillora
