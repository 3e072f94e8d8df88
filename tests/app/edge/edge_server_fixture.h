#pragma once

#include <memory>

#include "edge/edge_server.h"
#include "edge_fixture.h"
#include "tablet_client.h"

namespace tillora::test {

// An edge server in this process on a port the system chose, reached on
// 127.0.0.1, with its files in the test's support folder.
class EdgeServerTest : public EdgeFolderTest {
protected:
    static EdgeBranchConfig branch()
    {
        return EdgeBranchConfig{QStringLiteral("acme"), 5, QStringLiteral("cloud-secret"), QStringLiteral("edge-secret"),
                                2, std::nullopt};
    }

    void startEdge(std::optional<EdgeBranchConfig> config = branch(), EdgeRoutes routes = {})
    {
        server.reset();
        identity = EdgeIdentity::loadOrCreate();
        tls = EdgeTls::loadOrCreate(QStringLiteral("Corvath Edge ") + identity.edgeId);
        devices = EdgeDeviceStore::load();
        server = std::make_unique<EdgeServer>(identity, devices, pairing, tls, 0, std::move(config), std::move(routes));
        server->start();
        port = static_cast<quint16>(server->boundPort().value_or(0));
        tablet = std::make_unique<TabletClient>(port, tls.pin);
    }

    // Pairs a tablet by a fresh code; its device token.
    QString pairTablet(const QString& name = QStringLiteral("Tablet"))
    {
        const EdgePairingCode code = pairing.issue();
        const auto reply = tablet->post("/edge/v1/pair/claim",
                                        Json{{"code", toUtf8(code.code)}, {"device_name", toUtf8(name)}});
        EXPECT_TRUE(reply && reply->status == 200) << (reply ? reply->body.toStdString() : "no reply");
        return reply ? fromUtf8(reply->json().value("token", std::string())) : QString();
    }

    // Health still answers, on a connection of its own.
    bool healthAnswers()
    {
        TabletClient other(port, tls.pin);
        const auto reply = other.get("/edge/v1/health");
        return reply && reply->status == 200 && reply->json() == EdgeServer::health();
    }

    EdgeIdentity identity;
    EdgeTls tls;
    EdgeDeviceStore devices;
    EdgePairing pairing;
    std::unique_ptr<EdgeServer> server;
    quint16 port = 0;
    std::unique_ptr<TabletClient> tablet;
};

}  // namespace tillora::test
