/*
 * Runs the edge's whole start-up through startEdge() and checks what it leaves on disk, in the log
 * and on the network. Each test first prepares the folder, the port or the clock, then starts the
 * edge and inspects the returned object, whose stores and server are live. Port 0 lets the system
 * choose a free port, so the real one has to be asked for afterwards. Two tests go on to send
 * requests over TLS with a client that is given the edge's certificate pin.
 */
#include <QFile>
#include <QTcpServer>

#include "edge/edge_entrypoint.h"
#include "edge/edge_identity.h"
#include "edge/edge_snapshots.h"
#include "edge_fixture.h"
#include "files/file_error.h"
#include "tablet_client.h"

using namespace tillora;

namespace {

class EdgeStartUpTest : public test::EdgeFolderTest {
protected:
    // The dash isn't ASCII, so these texts must be turned into a QString with fromUtf8. Read as
    // Latin-1 they would match nothing in the log.
    static constexpr const char* kUnconfigured =
        "edge: no branch configuration — read endpoints will report not_configured";
    static constexpr const char* kCloudOff = "edge: cloud calls are off, nothing is sent to the cloud";
};

}  // namespace

TEST_F(EdgeStartUpTest, FromACleanFolderTheEdgeMakesItsFilesAndServes)
{
    const auto edge = startEdge(EdgeLaunch{0});
    for (const char* name : {"identity.json", "edge_key.pem", "edge_cert.pem"})
        EXPECT_TRUE(QFile::exists(edgePath(QString::fromLatin1(name)))) << name;
    EXPECT_FALSE(QFile::exists(edgePath(QStringLiteral("devices.json")))) << "written at the first pairing";
    // On Unix, Qt reports the current user's rights beside the owner's, so the user bits are
    // masked out. What remains must be exactly owner read and write, with nothing for group or
    // others.
    EXPECT_EQ(QFile::permissions(edgePath(QStringLiteral("edge_key.pem"))) &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(edge->server->boundPort());
    const int port = *edge->server->boundPort();
    EXPECT_EQ(edge->portShown(), port);
    EXPECT_EQ(edge->branch, std::nullopt);
    EXPECT_EQ(edge->preferences.language, QStringLiteral("en"));
    EXPECT_EQ(edge->pairing.lifetime(), std::chrono::seconds(300));
    EXPECT_EQ(edge->pairing.current(), std::nullopt);

    // The notes in the start-up's order.
    const QString text = log();
    const QStringList inOrder{QStringLiteral("edge: identity created ") + edge->identity.edgeId,
                              QStringLiteral("edge: TLS identity created, pin ") + edge->tls.pin,
                              QString::fromUtf8(kUnconfigured),
                              QStringLiteral("edge: listening on 0.0.0.0:%1 (https)").arg(port)};
    // Each search begins where the previous note was found, so a note that occurs only earlier
    // gives -1 and fails. The max keeps the position from dropping to -1 after a miss, which lets
    // the remaining notes still be checked in order.
    qsizetype at = 0;
    for (const auto& note : inOrder) {
        const qsizetype found = text.indexOf(note, at);
        EXPECT_GE(found, at) << note.toStdString() << "\n" << text.toStdString();
        at = std::max(found, at);
    }
    // The pin kept in the identity must belong to the certificate the server really presents,
    // since the tablet below connects with that pin.
    EXPECT_EQ(test::pinOf(edge->server->tls().securityContext().localCertificate()), edge->tls.pin);

    test::TabletClient tablet(static_cast<quint16>(port), edge->tls.pin);
    const auto health = tablet.get("/edge/v1/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);

    // Started again: the same identity and pin, nothing made.
    const auto again = startEdge(EdgeLaunch{0});
    EXPECT_EQ(again->identity, edge->identity);
    EXPECT_EQ(again->tls, edge->tls);
    // The log covers both starts. The two notes are the identity and the TLS identity of the first
    // one, and a third would mean the second start had made something anew.
    EXPECT_EQ(logCount(QStringLiteral("created")), 2);
}

TEST_F(EdgeStartUpTest, TheBranchFileDecidesTheNotes)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> branch;
        bool configured;
        bool unconfiguredNote;
        bool cloudOffNote;
    };
    const Case cases[] = {
        {"no file", std::nullopt, false, true, false},
        {"https", R"({"tenant_slug":"acme","branch_id":5,"cloud_token":"ct","base_url_template":"https://{tenant}.cloud.example/api/v1"})",
         true, false, false},
        {"the build's address", R"({"tenant_slug":"acme","branch_id":5,"cloud_token":"ct"})", true, false, false},
        {"loopback http", R"({"tenant_slug":"acme","branch_id":5,"cloud_token":"ct","base_url_template":"http://127.0.0.1:9/api/v1"})",
         true, false, false},
        {"http on the network",
         R"({"tenant_slug":"acme","branch_id":5,"cloud_token":"ct","base_url_template":"http://{tenant}.cloud.example/api/v1"})",
         true, false, true},
        {"a broken file", "{", false, true, false},
    };
    for (const auto& c : cases) {
        QFile::remove(edgePath(QStringLiteral("branch.json")));
        if (c.branch)
            writeEdgeFile(QStringLiteral("branch.json"), *c.branch);
        // Both counts are taken before the start, because the log still holds the notes of earlier
        // cases.
        const int unconfigured = logCount(QString::fromUtf8(kUnconfigured));
        const int cloudOff = logCount(QString::fromUtf8(kCloudOff));
        const auto edge = startEdge(EdgeLaunch{0});
        EXPECT_EQ(edge->branch.has_value(), c.configured) << c.name;
        EXPECT_EQ(logCount(QString::fromUtf8(kUnconfigured)) - unconfigured, c.unconfiguredNote ? 1 : 0) << c.name;
        EXPECT_EQ(logCount(QString::fromUtf8(kCloudOff)) - cloudOff, c.cloudOffNote ? 1 : 0) << c.name;
        EXPECT_TRUE(edge->server->boundPort()) << c.name << ": the routes work either way";
    }
    // The refusal quotes the address with {tenant} already replaced by acme, so the check runs on
    // the finished URL and not on the template.
    EXPECT_TRUE(log().contains(QStringLiteral("must use https (it is \"http://acme.cloud.example/api/v1\")")))
        << log().toStdString();
}

TEST_F(EdgeStartUpTest, ATakenPortLeavesTheEdgeUnboundButStarted)
{
    QTcpServer holder;
    // Listens on every IPv4 address, as the edge does, so the two collide. The holder has to stay
    // alive until the edge has tried the port.
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    // Arabic differs from the default en, so finding it later proves that the file was read.
    writeEdgeFile(QStringLiteral("preferences.json"), R"({"language":"ar"})");
    const auto edge = startEdge(EdgeLaunch{holder.serverPort()});
    EXPECT_EQ(edge->server->boundPort(), std::nullopt);
    // With nothing bound, portShown() falls back to 8788, while port() below still gives the port
    // that was asked for.
    EXPECT_EQ(edge->portShown(), 8788);
    EXPECT_EQ(edge->server->port(), holder.serverPort());
    EXPECT_EQ(logCount(QStringLiteral(" edge edge-start\n")), 1) << log().toStdString();
    EXPECT_EQ(edge->preferences.language, QStringLiteral("ar")) << "the steps after the server still ran";
}

TEST_F(EdgeStartUpTest, AnEdgeFolderThatCannotBeMadeEndsTheStartUp)
{
    // Without its folder the edge can't keep an identity or a key, so this failure reaches the
    // caller, unlike a taken port.
    support.write(QStringLiteral("edge"), "a file in the folder's place");
    EXPECT_THROW(startEdge(EdgeLaunch{0}), FileError);
}

TEST_F(EdgeStartUpTest, TheStartUpPrunesExpiredStaffSessionsAndServesSnapshots)
{
    QString liveToken;
    {
        // The store lives in its own scope and is gone before the start-up, so the edge can know
        // these sessions only from the file.
        EdgeStaffStore store;
        const EdgeStaffUser user{3, QStringLiteral("Ali"), std::nullopt, std::nullopt, {}};
        store.open(QStringLiteral("cloud-a"), QStringLiteral("dev_a"), user);
        // The first session is 20 hours old when the second opens. After 5 more hours they are 25
        // and 5 hours old at the start-up, and only the second may survive. The test therefore
        // depends on a session lifetime between those two ages.
        clock.advance(std::chrono::hours(20));
        liveToken = store.open(QStringLiteral("cloud-b"), QStringLiteral("dev_b"), user).token;
    }
    clock.advance(std::chrono::hours(5));
    writeEdgeFile(QStringLiteral("branch.json"),
                  R"({"tenant_slug":"acme","branch_id":5,"cloud_token":"t","edge_token":"e"})");
    // Saved after the last clock change and for the branch in the file above, which is why the
    // route reports an age of 0 seconds.
    EdgeSnapshotStore::save(EdgeSnapshot{QStringLiteral("menu"), 5, edgeNow(), Json::array(), std::nullopt});

    const auto edge = startEdge(EdgeLaunch{0});
    ASSERT_EQ(edge->staff.sessions().size(), 1);
    EXPECT_EQ(edge->staff.sessions()[0].deviceId, QStringLiteral("dev_b"));
    EXPECT_EQ(parseJson(edgeFile(QStringLiteral("staff_sessions.json")).value_or(QByteArray()))->size(), 1u)
        << "the pruned file is written";
    // The cloud token must still be recoverable from a session that was read back from disk.
    EXPECT_EQ(edge->staff.cloudToken(edge->staff.sessions()[0]), QStringLiteral("cloud-b"));

    // Added straight to the running edge's store, without a pairing exchange. The request succeeds
    // because the server consults this same store.
    const PairedDevice device = edge->devices.add(QStringLiteral("Tablet"));
    test::TabletClient tablet(static_cast<quint16>(edge->portShown()), edge->tls.pin);
    const auto menu = tablet.get("/edge/v1/snapshot/menu", device.token);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->status, 200);
    EXPECT_EQ(menu->json()["age_seconds"], 0);
}
