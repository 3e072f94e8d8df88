#include <QDirIterator>

#include <gtest/gtest.h>

#include "cloud/account_endpoints.h"
#include "cloud/edge_endpoints.h"
#include "cloud/standin_cloud.h"
#include "curl_client.h"
#include "edge/edge_entrypoint.h"
#include "edge/edge_json_file.h"
#include "edge_fixture.h"
#include "tablet_client.h"

namespace tillora {
namespace {

using cloud::StandinCloud;
namespace demo = cloud::demo;

// The edge as it starts for real (its files, its routes), a stand-in cloud
// for Downtown, curl with the pin on one side and the tablet client on the
// other.
class EdgeStaffEndToEndTest : public test::EdgeFolderTest {
protected:
    // The cloud comes up first because its base URL goes into branch.json, and that file is
    // written before the edge starts. The port is read back from the running server. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        cloud = std::make_unique<StandinCloud>();
        ASSERT_TRUE(cloud->start());
        cloud::seedWaiters(cloud->state());
        const EdgeBranchConfig branch{QString::fromLatin1(demo::kTenant), 1, QString::fromLatin1(demo::kCashierToken),
                                      QString::fromLatin1(cloud::kDemoEdgeToken), std::nullopt, cloud->apiBaseUrl()};
        QDir().mkpath(edgeRoot());
        writeEdgeJsonFile(edgePath(QStringLiteral("branch.json")), branch.toJson());
        edge = startEdge(EdgeLaunch{0});
        ASSERT_TRUE(edge->server->boundPort());
        port = static_cast<quint16>(*edge->server->boundPort());
    }

    // Leaving out staffSession sends no X-Staff-Session header at all, as sign-in needs. Leaving
    // out body sends no content type either, whereas Json::object() sends the two bytes {} as
    // JSON.
    test::CurlReply curl(const QByteArray& method, const QByteArray& path, const QString& device,
                         const std::optional<QString>& staffSession = std::nullopt,
                         const std::optional<Json>& body = std::nullopt)
    {
        QStringList headers{QStringLiteral("Authorization: Bearer ") + device};
        if (staffSession)
            headers << QStringLiteral("X-Staff-Session: ") + *staffSession;
        if (body)
            headers << QStringLiteral("Content-Type: application/json");
        return test::curlEdge(port, edge->tls.pin, method, path, headers,
                              body ? std::optional<QByteArray>(QByteArray::fromStdString(body->dump())) : std::nullopt);
    }

    // Pairs a device with a code the edge issued.
    QString pair(const char* name)
    {
        // The code is issued in process on the runtime, then claimed over HTTP as a tablet would.
        // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value; a JSON object without a token gives an empty string.
        const EdgePairingCode code = edge->pairing.issue();
        const auto reply = test::curlEdge(port, edge->tls.pin, "POST", "/edge/v1/pair/claim",
                                          {QStringLiteral("Content-Type: application/json")},
                                          QByteArray::fromStdString(Json{{"code", toUtf8(code.code)}, {"device_name", name}}.dump()));
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString() << reply.error.toStdString();
        return fromUtf8(reply.json().value("token", std::string()));
    }

    QList<HttpHeaders::Entry> staffHeader(const QString& session) const { return {{"X-Staff-Session", session.toUtf8()}}; }

    // Every file of the edge, read whole.
    QByteArray allEdgeFiles() const
    {
        // Joining the files without separators is enough for a substring search: a match across a
        // boundary could only fail the test, not hide a leak.
        QByteArray all;
        for (const auto& [name, contents] : edgeFiles())
            all += contents;
        return all;
    }

    // Members are destroyed in reverse order, so the edge goes down before the cloud it was
    // pointed at.
    std::unique_ptr<StandinCloud> cloud;
    std::unique_ptr<EdgeRuntime> edge;
    quint16 port = 0;
};

TEST_F(EdgeStaffEndToEndTest, AWaiterSignsInWorksTablesAndOrdersAndSignsOut)
{
    const QString device = pair("Lina's tablet");
    const Json lina{{"identifier", demo::kWaiterUsername}, {"password", demo::kWaiterPassword}};

    // Sign-in and "me" over curl with the pin.
    const auto signedIn = curl("POST", "/edge/v1/staff/login", device, std::nullopt, lina);
    ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString() << signedIn.error.toStdString();
    const QString session = fromUtf8(signedIn.json()["session"].get<std::string>());
    EXPECT_EQ(signedIn.json()["user"]["id"], demo::kWaiterId);
    const auto me = curl("GET", "/edge/v1/staff/me", device, session);
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.json()["user"]["name"], "Lina Waiter");

    // A forwarded call over the tablet client, with Lina's own token.
    test::TabletClient tablet(port, edge->tls.pin);
    // Drops what was recorded so far, so the count of one below covers the table call alone.
    cloud->clearRequests();
    const auto plan = tablet.request("GET", "/edge/v1/staff/tables", device, {}, staffHeader(session));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->status, 200);
    EXPECT_TRUE(plan->json()["tables"].is_array());
    ASSERT_EQ(cloud->requests().size(), 1);
    EXPECT_EQ(cloud->requests()[0].path, QStringLiteral("/api/v1/tables/viewer"));
    // The tablet sent its device token in Authorization, yet the cloud sees Lina's token: the edge
    // swaps the credential by looking at the session.
    EXPECT_EQ(cloud->requests()[0].header("Authorization"),
              QStringLiteral("Bearer ") + QString::fromLatin1(demo::kWaiterToken));

    // An order placed with the session carries Lina to the cloud.
    const Json order{{"uuid", toUtf8(test::orderUuid(1))},
                     {"type", "dine_in"},
                     {"table_id", 1},
                     {"items", Json::array({{{"product_id", 1}, {"qty", 2}}})}};
    const auto placed = tablet.request("POST", "/edge/v1/orders", device, QByteArray::fromStdString(order.dump()),
                                       staffHeader(session));
    ASSERT_TRUE(placed);
    ASSERT_EQ(placed->status, 201) << placed->body.toStdString();
    // No staff header goes with the push, so the acting_user_id checked below has to come from
    // what the edge kept when the order was placed.
    const auto pushed = tablet.request("POST", "/edge/v1/orders/" + test::orderUuid(1).toUtf8() + "/push", device);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->status, 200) << pushed->body.toStdString();
    const auto pushes = cloud->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/edge/orders"));
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ((*pushes[0].json())["acting_user_id"], demo::kWaiterId);
    // Comparing with nullopt demands that the header is absent, not merely empty.
    EXPECT_EQ(pushes[0].header("Authorization"), std::nullopt) << "pushed with the edge credential alone";

    // Lina signs out on a second tablet too: the cloud drops her token, and the
    // first tablet's next call ends its session there.
    const QString second = pair("Spare tablet");
    const auto secondIn = curl("POST", "/edge/v1/staff/login", second, std::nullopt, lina);
    ASSERT_EQ(secondIn.status, 200);
    const auto secondOut =
        curl("POST", "/edge/v1/staff/logout", second, fromUtf8(secondIn.json()["session"].get<std::string>()), Json::object());
    EXPECT_EQ(secondOut.json(), (Json{{"signed_out", true}}));
    const auto refused = tablet.request("GET", "/edge/v1/staff/orders/active", device, {}, staffHeader(session));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(refused->json(), (Json{{"error", "staff_session_invalid"}}));
    // Clearing here serves two checks. The empty list below shows the edge refuses the ended
    // session by itself, and Lina's own sign-out is gone from the record, so the single logout
    // counted later can only be Omar's.
    cloud->clearRequests();
    EXPECT_EQ(curl("GET", "/edge/v1/staff/me", device, session).status, 401);
    EXPECT_TRUE(cloud->requests().isEmpty());

    // Another branch's waiter is turned away and signed out at the cloud.
    const auto omar = curl("POST", "/edge/v1/staff/login", device, std::nullopt,
                           Json{{"identifier", demo::kHarbourWaiterUsername}, {"password", demo::kHarbourWaiterPassword}});
    // The branch_id in the answer matches the 1 that SetUp put in the branch config, not Omar's
    // own branch.
    EXPECT_EQ(omar.status, 409);
    EXPECT_EQ(omar.json(), (Json{{"error", "other_branch"}, {"branch_id", 1}}));
    const auto omarOut = cloud->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"));
    ASSERT_EQ(omarOut.size(), 1);
    EXPECT_EQ(omarOut[0].header("Authorization"), QStringLiteral("Bearer ") + QString::fromLatin1(demo::kHarbourWaiterToken));

    // Signed in again, then out while the cloud is away.
    const auto again = curl("POST", "/edge/v1/staff/login", device, std::nullopt, lina);
    ASSERT_EQ(again.status, 200);
    const QString current = fromUtf8(again.json()["session"].get<std::string>());
    cloud.reset();
    const auto out = tablet.request("POST", "/edge/v1/staff/logout", device, "{}", staffHeader(current));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 200);
    EXPECT_EQ(out->json(), (Json{{"signed_out", true}}));
    EXPECT_EQ(curl("GET", "/edge/v1/staff/me", device, current).status, 401);
    EXPECT_EQ(tablet.get("/edge/v1/health")->status, 200);

    // Nothing typed and no cloud token in the log or any edge file.
    const QByteArray files = allEdgeFiles();
    const QString text = log();
    for (const char* secret : {demo::kWaiterPassword, demo::kWaiterToken, demo::kHarbourWaiterPassword,
                               demo::kHarbourWaiterToken}) {
        EXPECT_FALSE(text.contains(QString::fromLatin1(secret))) << secret;
        EXPECT_FALSE(files.contains(secret)) << secret;
    }
    // Only the log is searched for this one, since SetUp itself wrote the token into branch.json
    // and a search of the files would find it.
    EXPECT_FALSE(text.contains(QString::fromLatin1(demo::kCashierToken))) << "the branch's token";
    EXPECT_FALSE(text.contains(QString::fromLatin1(demo::kWaiterUsername)));
    EXPECT_FALSE(text.contains(QString::fromLatin1(demo::kHarbourWaiterUsername)));
}

}  // namespace
}  // namespace tillora
