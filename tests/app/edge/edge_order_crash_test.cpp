#include <set>

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include "cloud/edge_endpoints.h"
#include "cloud/standin_cloud.h"
#include "edge/edge_branch_config.h"
#include "edge/edge_devices.h"
#include "edge/edge_json_file.h"
#include "edge/edge_order.h"
#include "edge_process_fixture.h"
#include "tablet_client.h"

using namespace tillora;
using tillora::test::EdgeProcessTest;

namespace {

// Seeded orders take the uuids 1 to 200; the second test numbers its new orders from 201, so that
// none counts as a repeat of a seeded one.
constexpr int kOrders = 200;
// A lower bound, polled: more than 60 may be held when the script is set, so the checks count the
// confirmed files instead of using 60.
constexpr int kConfirmedBeforeTheCut = 60;
const QString kTabletToken = QStringLiteral("crash-test-tablet-token");

QString uuid(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

class EdgeOrderCrashTest : public EdgeProcessTest {
protected:
    void seed()
    {
        QDir().mkpath(edgePath(QStringLiteral("orders")));
        EdgeBranchConfig branch{QString::fromLatin1(cloud::demo::kTenant), 5, QStringLiteral("cloud-secret"),
                                QString::fromLatin1(cloud::kDemoEdgeToken), 2, cloud.apiBaseUrl()};
        writeEdgeJsonFile(edgePath(QStringLiteral("branch.json")), branch.toJson());
        // The file holds the token's hash and the requests carry the plain token, so both must
        // come from kTabletToken.
        const EdgeDevice tablet{QStringLiteral("dev_00112233aabbccdd"), QStringLiteral("Tablet"),
                                EdgeDeviceStore::hashToken(kTabletToken), QDateTime::currentDateTimeUtc(), std::nullopt};
        writeEdgeJsonFile(edgePath(QStringLiteral("devices.json")), Json::array({tablet.toJson()}));
        const QDateTime start(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
        for (int n = 1; n <= kOrders; ++n) {
            Json request{{"type", "dine_in"}, {"items", Json::array({{{"product_id", n}, {"qty", 1}}})}};
            EdgeOrder order = EdgeOrder::fromRequest(request, 5, start, uuid(n));
            // Queued from the start, so the drain finds them without a queue request from a
            // tablet. Each gets its own second: order 1 at 12:00:01, order 200 at 12:03:20.
            order.state = EdgeOrderSyncState::queued;
            order.queuedAt = start.addSecs(n);
            writeEdgeJsonFile(edgePath(QStringLiteral("orders/") + order.uuid + QStringLiteral(".json")), order.toJson());
        }
    }

    // Every order file as the edge left it; fails the test on one that
    // doesn't parse.
    std::map<QString, EdgeOrder> ordersOnDisk()
    {
        // Keyed by uuid, so two files with one uuid would leave the map short of the count the
        // caller expects.
        std::map<QString, EdgeOrder> orders;
        QDirIterator files(edgePath(QStringLiteral("orders")), {QStringLiteral("*.json")}, QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            const auto file = EdgeJsonFile::read(path);
            const auto order = file.value ? EdgeOrder::tryParse(*file.value) : std::nullopt;
            EXPECT_TRUE(order) << path.toStdString();
            if (order)
                orders.emplace(order->uuid, *order);
        }
        return orders;
    }

    // Counts posts, repeated and unanswered ones too, where held() counts orders by uuid.
    qsizetype pushesSent() const
    {
        return cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/edge/orders")).size();
    }
    std::size_t held() { return cloud::edgeOrdersHeld(cloud.state()).size(); }

    // Returns once the request is sent, leaving the reply unread, so that the test can watch the
    // cloud while the edge drains.
    std::unique_ptr<test::RawHttpClient> askForDrain(quint16 port)
    {
        auto client = std::make_unique<test::RawHttpClient>(port, /*tls=*/true);
        EXPECT_EQ(test::pinOf(client->peerCertificate()), notedPin());
        client->send("POST /edge/v1/queue/drain HTTP/1.1\r\nHost: edge\r\nAuthorization: Bearer " +
                     kTabletToken.toUtf8() + "\r\nContent-Length: 0\r\n\r\n");
        return client;
    }

    cloud::StandinCloud cloud;
};

}  // namespace

TEST_F(EdgeOrderCrashTest, AKillDuringAPushLosesNothingAndTheCloudHoldsEachOrderOnce)
{
    ASSERT_TRUE(cloud.start());
    seed();
    quint16 port = start();
    ASSERT_NE(port, 0);

    // The cloud takes the first orders, then holds its reply to the next one
    // while the edge is killed.
    auto drainer = askForDrain(port);
    bool holding = false;
    qsizetype heldAt = 0;
    // heldAt marks how many posts had come when the script was set: with 60 seen, the 61st ends
    // the wait, and its order is then out with no reply.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            if (!holding && held() >= kConfirmedBeforeTheCut) {
                cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("edge/orders"), cloud::CloudReply::stalled());
                holding = true;
                heldAt = pushesSent();
            }
            // The next push after the script is the one held.
            return holding && pushesSent() > heldAt;
        },
        std::chrono::seconds(40)))
        << log().toStdString();
    kill();
    drainer.reset();

    // On the disk: every file whole, the acknowledged ones confirmed, one in
    // flight, the rest still queued.
    auto disk = ordersOnDisk();
    ASSERT_EQ(disk.size(), std::size_t(kOrders));
    std::vector<QString> inFlight;
    int confirmed = 0;
    for (const auto& [id, order] : disk) {
        if (order.state == EdgeOrderSyncState::pushing)
            inFlight.push_back(id);
        confirmed += order.state == EdgeOrderSyncState::confirmed ? 1 : 0;
    }
    ASSERT_EQ(inFlight.size(), 1u);
    // Equal counts, and each held order confirmed on disk below, make the two sets the same; the
    // stalled post is thus in neither.
    EXPECT_EQ(std::size_t(confirmed), held());
    for (const auto& [id, _] : cloud::edgeOrdersHeld(cloud.state()).items())
        EXPECT_EQ(disk.at(fromUtf8(id)).state, EdgeOrderSyncState::confirmed) << id;

    // The restart takes the order in flight back into the queue.
    port = start();
    ASSERT_NE(port, 0);
    EXPECT_TRUE(log().contains(QStringLiteral("edge: 1 order(s) were mid-push at shutdown — returned to the queue")));
    EXPECT_TRUE(log().contains(QStringLiteral("edge: loaded %1 order(s) for branch 5").arg(kOrders)));
    disk = ordersOnDisk();
    const EdgeOrder back = disk.at(inFlight.front());
    EXPECT_EQ(back.state, EdgeOrderSyncState::queued);
    EXPECT_EQ(back.lastError, u"interrupted before the outcome was known");

    // The next drain posts it again, with the same uuid, and the rest.
    drainer = askForDrain(port);
    const auto reply = drainer->readReply(std::chrono::seconds(40));
    ASSERT_TRUE(reply) << log().toStdString() << process_->readAll().toStdString() << process_->state();
    EXPECT_EQ(reply->status, 200);
    const auto report = parseJson(reply->body).value_or(Json());
    // With 60 confirmed before the kill this is 140: 139 orders not yet sent and the one taken
    // back.
    EXPECT_EQ(report["attempted"], kOrders - confirmed);
    EXPECT_EQ(report["confirmed"], kOrders - confirmed);
    EXPECT_EQ(held(), std::size_t(kOrders));
    // One post before the kill and one after it, yet held() stays at 200, since the cloud keeps
    // the order under its uuid.
    int postsOfInFlight = 0;
    for (const auto& request : cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/edge/orders")))
        postsOfInFlight += request.json().value_or(Json()).value("uuid", std::string()) == toUtf8(inFlight.front());
    EXPECT_EQ(postsOfInFlight, 2);
    for (const auto& [id, order] : ordersOnDisk())
        EXPECT_EQ(order.state, EdgeOrderSyncState::confirmed) << id.toStdString();
}

TEST_F(EdgeOrderCrashTest, EveryOrderAnsweredAsCreatedReadsBackAfterAKill)
{
    ASSERT_TRUE(cloud.start());
    seed();
    quint16 port = start();
    ASSERT_NE(port, 0);

    // A stream of new orders on one connection, each sent once the last was
    // answered; the edge is killed while the next one is on its way.
    test::RawHttpClient tablet(port, /*tls=*/true);
    ASSERT_EQ(test::pinOf(tablet.peerCertificate()), notedPin());
    const auto post = [&](int n) {
        const QByteArray body = QByteArray::fromStdString(
            Json{{"uuid", toUtf8(uuid(n))}, {"type", "takeaway"}, {"items", Json::array({{{"product_id", n}, {"qty", 1}}})}}
                .dump());
        tablet.send("POST /edge/v1/orders HTTP/1.1\r\nHost: edge\r\nAuthorization: Bearer " + kTabletToken.toUtf8()
                    + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                    + "\r\n\r\n" + body);
    };
    std::vector<QString> answered;
    // Reading the reply before the next post ties each uuid in answered to a 201 the edge had sent
    // before the kill.
    for (int n = kOrders + 1; n <= kOrders + 100; ++n) {
        post(n);
        const auto reply = tablet.readReply(std::chrono::seconds(20));
        ASSERT_TRUE(reply) << n;
        ASSERT_EQ(reply->status, 201) << reply->body.toStdString();
        answered.push_back(uuid(n));
    }
    // No reply is read for this one, so whether its file exists is left open and nothing below
    // asks for it.
    post(kOrders + 101);
    kill();

    // Read before the restart, so that the files are as the killed process left them and not as a
    // new start may have written them.
    for (const QString& id : answered) {
        const auto file = EdgeJsonFile::read(edgePath(QStringLiteral("orders/") + id + QStringLiteral(".json")));
        const auto order = file.value ? EdgeOrder::tryParse(*file.value) : std::nullopt;
        ASSERT_TRUE(order) << id.toStdString();
        EXPECT_EQ(order->state, EdgeOrderSyncState::local);
    }

    // After a restart the edge serves every one of them again.
    port = start();
    ASSERT_NE(port, 0);
    test::RawHttpClient again(port, /*tls=*/true);
    again.send("GET /edge/v1/orders HTTP/1.1\r\nHost: edge\r\nAuthorization: Bearer " + kTabletToken.toUtf8()
               + "\r\n\r\n");
    const auto list = again.readReply(std::chrono::seconds(20));
    ASSERT_TRUE(list);
    const Json orders = parseJson(list->body).value_or(Json());
    // The list may also have the seeded orders, so this looks for the answered ones in it and
    // doesn't compare counts.
    std::set<std::string> listed;
    for (const auto& order : orders["orders"])
        listed.insert(order.value("uuid", std::string()));
    for (const QString& id : answered)
        EXPECT_TRUE(listed.count(toUtf8(id))) << id.toStdString();
}
