#include <gtest/gtest.h>

#include <QTimer>

#include "cloud/edge_endpoints.h"
#include "cloud/standin_cloud.h"
#include "edge/edge_cloud_client.h"
#include "edge/edge_queue_routes.h"
#include "edge_server_fixture.h"
#include "support/run_task.h"

namespace tillora {
namespace {

using cloud::CloudReply;
using cloud::StandinCloud;

using test::noFolderSync;

// An edge in this process whose branch pushes to a stand-in cloud, with a
// paired tablet that asks for drains over TLS with the pin.
class EdgeQueueTest : public test::EdgeServerTest {
protected:
    static QString uuid(int n) { return test::orderUuid(n); }

    EdgeBranchConfig pushing(bool withToken = true) const
    {
        EdgeBranchConfig config{QString::fromLatin1(cloud::demo::kTenant), 5, QStringLiteral("cloud-secret"),
                                std::nullopt, 2, cloud_->apiBaseUrl()};
        if (withToken)
            config.edgeToken = QString::fromLatin1(cloud::kDemoEdgeToken);
        return config;
    }

    // A fresh stand-in, and the edge started again towards it.
    void restart(bool withToken = true)
    {
        cloud_ = std::make_unique<StandinCloud>();
        ASSERT_TRUE(cloud_->start());
        // The store is made once and survives later restarts, unlike the cloud. Orders queued
        // before a restart are therefore still there after it.
        if (!store)
            store = EdgeOrderStore::load(5, &noFolderSync);
        EdgeRoutes routes;
        routes.queue = edgeQueueRoute(store.get());
        startEdge(pushing(withToken), routes);
        // The token is fetched again for the edge just started; call() sends it with each request.
        token = pairTablet();
    }

    // Saves an order and puts it in the queue. n serves as both the uuid and the product id, so
    // queued(2) pushes product 2 under uuid(2). A parent makes it a round of that order.
    // secondsLater shifts the queue time alone, which gives several orders a definite sequence
    // while the clock stands still.
    EdgeOrder queued(int n, std::optional<QString> parent = std::nullopt, int secondsLater = 0)
    {
        Json request{{"type", "dine_in"}, {"table_id", 3}, {"items", Json::array({{{"product_id", n}, {"qty", 2}}})}};
        EdgeOrder order = parent ? EdgeOrder::roundFromRequest(request, 8, 5, clock.now().toUTC(), *parent, uuid(n))
                                 : EdgeOrder::fromRequest(request, 5, clock.now().toUTC(), uuid(n), 8);
        return store->enqueue(store->save(order), clock.now().toUTC().addSecs(secondsLater));
    }

    // Sends a request as the paired tablet and returns the JSON of the reply. A wrong status fails
    // the test but lets it go on; with no reply at all the result is a null Json.
    Json call(const QByteArray& method, const QByteArray& path, int expectedStatus)
    {
        const auto reply = tablet->request(method, path, token);
        EXPECT_TRUE(reply);
        if (!reply)
            return {};
        EXPECT_EQ(reply->status, expectedStatus) << reply->body.toStdString();
        return reply->json();
    }

    StandinCloud& cloud() { return *cloud_; }

    std::unique_ptr<StandinCloud> cloud_;
    std::unique_ptr<EdgeOrderStore> store;
    QString token;
};

// One cloud answer and what it must leave behind: the order's state, the error kept with it, and
// the count it adds to in the drain report.
struct Case {
    const char* name;
    bool round;
    std::optional<CloudReply> reply;  // nothing: the stand-in's own route
    EdgeOrderSyncState state;
    std::optional<std::string> lastError;
    std::optional<int> lastErrorStatus;
    const char* outcome;  // the report's count that is 1
};

TEST_F(EdgeQueueTest, EachCloudAnswerEndsThePushAsThePartSays)
{
    const Json message{{"message", "No such product."}};
    // A success status counts when the reply holds an object under "body"; otherwise the order
    // stays queued and no status is kept, as in "200 no body". 400 and 422 reject for good. 409
    // rejects a round but leaves a new order queued. 401, 403 and 404 block, since they concern
    // the edge and not the order. The other failures leave it queued for a later drain. The
    // cloud's message is kept as the error where there is one, with fallbacks such as
    // "unavailable".
    const std::vector<Case> cases = {
        {"created", false, std::nullopt, EdgeOrderSyncState::confirmed, std::nullopt, std::nullopt, "confirmed"},
        {"round created", true, std::nullopt, EdgeOrderSyncState::confirmed, std::nullopt, std::nullopt, "confirmed"},
        {"200 body", false, CloudReply::json(200, Json{{"body", {{"order_id", 9}}}}), EdgeOrderSyncState::confirmed,
         std::nullopt, std::nullopt, "confirmed"},
        {"200 no body", false, CloudReply::json(200, Json{{"ok", true}}), EdgeOrderSyncState::queued, "unavailable",
         std::nullopt, "unavailable"},
        {"201 body not object", false, CloudReply::json(201, Json{{"body", "done"}}), EdgeOrderSyncState::queued,
         "unavailable", std::nullopt, "unavailable"},
        {"400", false, CloudReply::json(400, message), EdgeOrderSyncState::rejected, "No such product.", 400,
         "rejected"},
        {"422 no message", false, CloudReply::json(422, Json::object()), EdgeOrderSyncState::rejected, std::nullopt,
         422, "rejected"},
        {"409 order", false, CloudReply::json(409, message), EdgeOrderSyncState::queued, "No such product.", 409,
         "unavailable"},
        {"409 round", true, CloudReply::json(409, message), EdgeOrderSyncState::rejected, "No such product.", 409,
         "rejected"},
        {"401", false, CloudReply::json(401, Json{{"message", "Revoked."}}), EdgeOrderSyncState::blocked, "Revoked.",
         401, "blocked"},
        {"403 round", true, CloudReply::json(403, Json::object()), EdgeOrderSyncState::blocked,
         "the cloud refused this Edge", 403, "blocked"},
        {"404 no message", false, CloudReply::text(404, "gone"), EdgeOrderSyncState::blocked,
         "the cloud refused this Edge", 404, "blocked"},
        {"500", false, CloudReply::json(500, Json{{"message", "Oops"}}), EdgeOrderSyncState::queued, "Oops", 500,
         "unavailable"},
        {"503 text", false, CloudReply::text(503, "busy"), EdgeOrderSyncState::queued, "unavailable", 503,
         "unavailable"},
        {"redirect", false, CloudReply::redirect(307, "/elsewhere"), EdgeOrderSyncState::queued, "unavailable", 307,
         "unavailable"},
        {"dropped", false, CloudReply::dropped(), EdgeOrderSyncState::queued, "connectionError", std::nullopt,
         "unavailable"},
    };
    const QString parent = QStringLiteral("PARENT-1");
    // Each row gets its own number and so its own uuid, because the store is shared by all rows.
    int n = 0;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        restart();
        const EdgeOrder order = queued(++n, row.round ? std::optional<QString>(parent) : std::nullopt);
        const QString path = row.round ? QStringLiteral("edge/orders/PARENT-1/rounds") : QStringLiteral("edge/orders");
        if (row.reply)
            cloud().scriptApi(QStringLiteral("POST"), path, *row.reply, -1);
        const Json report = call("POST", "/edge/v1/queue/drain", 200);
        // The comparison below covers the whole object, so stopped_early must be absent, not
        // false, unless the push was blocked.
        Json expectedReport{{"attempted", 1}, {"confirmed", 0}, {"rejected", 0}, {"blocked", 0}, {"unavailable", 0}};
        expectedReport[row.outcome] = 1;
        if (std::string(row.outcome) == "blocked")
            expectedReport["stopped_early"] = true;
        EXPECT_EQ(report, expectedReport);

        const EdgeOrder after = *store->find(order.uuid);
        EXPECT_EQ(after.state, row.state);
        // One attempt is counted whatever the answer was, success included.
        EXPECT_EQ(after.attempts, 1);
        EXPECT_EQ(after.lastError ? std::optional<std::string>(toUtf8(*after.lastError)) : std::nullopt, row.lastError);
        EXPECT_EQ(after.lastErrorStatus, row.lastErrorStatus);
        if (row.state == EdgeOrderSyncState::confirmed) {
            EXPECT_TRUE(after.cloudOrderId);
            EXPECT_EQ(after.confirmedAt, clock.now().toUTC());
        }
        // Every push went out with the edge's headers and nothing else.
        const auto pushes = cloud().requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/") + path);
        ASSERT_FALSE(pushes.isEmpty());
        const auto& sent = pushes.front();
        EXPECT_EQ(sent.header("X-Tillora-Client"), u"edge");
        EXPECT_EQ(sent.header("X-Tenant"), u"demo");
        EXPECT_EQ(sent.header("X-Edge-Token"), QString::fromLatin1(cloud::kDemoEdgeToken));
        EXPECT_EQ(sent.header("Accept"), u"application/json");
        // The tablet's bearer token, which asked for the drain, is not passed on to the cloud.
        EXPECT_FALSE(sent.header("Authorization"));
        // Out of the way of the next row's drain.
        store->retire(after);
    }
}

TEST_F(EdgeQueueTest, ACloudThatNeverAnswersTimesOutAndTheOrderWaitsForTheNextDrain)
{
    restart();
    queued(1);
    cloud().scriptApi(QStringLiteral("POST"), QStringLiteral("edge/orders"), CloudReply::stalled());
    // Time runs out once the request is at the cloud and the edge has seen
    // it go out (it can hear that later than the cloud holds it): 30 s to
    // receive.
    const auto receive = EdgeCloudClient::Limits{}.receive;
    // The two clock steps below are chosen for this value: 29 s falls short of it and 31 s in all
    // goes past it.
    ASSERT_EQ(receive, std::chrono::seconds(30));
    // runTask holds the test until the push is over, so the clock has to be moved from a callback
    // while it waits. This timer runs in real time and looks every 5 ms.
    QTimer advance;
    QObject::connect(&advance, &QTimer::timeout, [&] {
        if (!cloud().requests().isEmpty() && clock.hasTimerDueIn(receive)) {
            // Stopped first, so that the clock is moved once and no later tick moves it again.
            advance.stop();
            clock.advance(std::chrono::seconds(29));
            clock.advance(std::chrono::seconds(2));
        }
    });
    advance.start(5);
    EdgeQueue queue(*store, pushing());
    EXPECT_EQ(test::runTask(queue.pushOne(uuid(1))), EdgePushOutcome::unavailable);
    const EdgeOrder after = *store->find(uuid(1));
    EXPECT_EQ(after.state, EdgeOrderSyncState::queued);
    EXPECT_EQ(after.lastError, u"receiveTimeout");
    // No reply arrived, so there is no HTTP status to keep.
    EXPECT_FALSE(after.lastErrorStatus);
    EXPECT_EQ(after.attempts, 1);
    EXPECT_TRUE(log().contains(QStringLiteral("edge: order %1 push unavailable (receiveTimeout)").arg(uuid(1))));
}

TEST_F(EdgeQueueTest, TheBodiesGoInTheirKeyOrderAndTheCloudHoldsEachUuidOnce)
{
    restart();
    // The keys stand in another order than in the body expected below, which shows that the edge
    // sets the order itself. placed_at has no fraction here and goes out with milliseconds,
    // "13:00:00Z" as "13:00:00.000Z".
    Json request{{"type", "takeaway"},  {"submit_action", "hold_order"}, {"placed_at", "2026-03-05T13:00:00Z"},
                 {"table_id", 3},       {"waiter_id", 4},                {"guest_count", 2},
                 {"notes", "no onion"}, {"items", Json::array({{{"product_id", 7}, {"qty", 2}, {"note", "hot"}}})}};
    store->enqueue(store->save(EdgeOrder::fromRequest(request, 5, clock.now().toUTC(), uuid(1), 8)),
                   clock.now().toUTC());
    // Queue times 0, 1 and 2 seconds on fix the sequence, so the order is requests[0] and the
    // round requests[1].
    queued(2, QStringLiteral("a/../b"), 1);
    queued(3, QStringLiteral(".."), 2);
    call("POST", "/edge/v1/queue/drain", 200);

    // A parent of ".." can't be sent as one segment (the HTTP layer folds
    // it even encoded): the push fails without a request and waits.
    EXPECT_EQ(store->find(uuid(3))->state, EdgeOrderSyncState::queued);
    EXPECT_EQ(store->find(uuid(3))->lastError, u"unavailable");
    EXPECT_EQ(logCount(QStringLiteral(" edge edge-order-push\n")), 1) << log().toStdString();
    const auto requests = cloud().requests();
    // Three orders were queued but two requests came, because the one with the parent ".." sent
    // none.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, u"/api/v1/edge/orders");
    // register_id comes from the edge's configuration, and acting_user_id is the 8 given to
    // fromRequest; neither is in the tablet's request.
    EXPECT_EQ(requests[0].body,
              R"({"uuid":"00000000-0000-4000-8000-000000000001","register_id":2,"type":"takeaway",)"
              R"("submit_action":"hold_order","placed_at":"2026-03-05T13:00:00.000Z","table_id":3,"waiter_id":4,)"
              R"("acting_user_id":8,"guest_count":2,"notes":"no onion","items":[{"product_id":7,"qty":2,"note":"hot"}]})");
    // The parent is one segment, whatever it holds.
    EXPECT_EQ(requests[1].path, u"/api/v1/edge/orders/a%2F..%2Fb/rounds");
    // A round carries its uuid as round_uuid and has neither register_id nor type.
    EXPECT_EQ(requests[1].body, R"({"round_uuid":"00000000-0000-4000-8000-000000000002","table_id":3,)"
                                R"("acting_user_id":8,"items":[{"product_id":2,"qty":2}]})");
    // A parent that is just ".." gets its dots encoded too, while the dots inside "a/../b" above
    // stay as they are.
    EXPECT_EQ(EdgeCloudOrders::roundPath(QStringLiteral("..")), u"/edge/orders/%2E%2E/rounds");

    // A push repeated (its reply lost) is held once and confirmed again.
    const auto held = cloud::edgeOrdersHeld(cloud().state());
    const qint64 orderId = held[toUtf8(uuid(1))]["order_id"].get<qint64>();
    EdgeOrderChanges again;
    // Setting a confirmed order back to queued by hand stands for a confirmation that never
    // reached the edge.
    again.state = EdgeOrderSyncState::queued;
    store->save(store->find(uuid(1))->copyWith(again));
    call("POST", "/edge/v1/queue/drain", 200);
    // The one entry is the order itself; the round pushed beside it is not among these. A second
    // entry would mean that the repeat had made a new order.
    EXPECT_EQ(cloud::edgeOrdersHeld(cloud().state()).size(), 1u);
    EXPECT_EQ(store->find(uuid(1))->cloudOrderId, orderId);
    EXPECT_EQ(store->find(uuid(1))->state, EdgeOrderSyncState::confirmed);
}

TEST_F(EdgeQueueTest, ABlockedOrderStopsTheDrainUntilReleased)
{
    restart();
    // Queue times 1, 2 and 3 seconds on decide which order meets which scripted reply.
    queued(1, std::nullopt, 1);
    queued(2, std::nullopt, 2);
    queued(3, std::nullopt, 3);
    cloud().scriptApi(QStringLiteral("POST"), QStringLiteral("edge/orders"), CloudReply::json(201, Json{{"body", {{"order_id", 1}}}}));
    cloud().scriptApi(QStringLiteral("POST"), QStringLiteral("edge/orders"), CloudReply::json(403, Json::object()));

    const Json status = call("GET", "/edge/v1/queue", 200);
    // Comparing the text and not the parsed JSON pins the order of the keys as well. The oldest
    // time is that of uuid(1), one second after the clock's 14:00:00.
    EXPECT_EQ(status.dump(), R"({"branch_id":5,"can_push":true,"draining":false,"counts":{"local":0,"queued":3,)"
                             R"("pushing":0,"confirmed":0,"rejected":0,"blocked":0},"queued":3,)"
                             R"("oldest_queued_at":"2026-03-05T14:00:01.000Z","foreign_held_back":0})");
    EXPECT_EQ(call("POST", "/edge/v1/queue/drain", 200),
              (Json{{"attempted", 2}, {"confirmed", 1}, {"rejected", 0}, {"blocked", 1}, {"unavailable", 0},
                    {"stopped_early", true}}));
    EXPECT_EQ(store->find(uuid(1))->state, EdgeOrderSyncState::confirmed);
    EXPECT_EQ(store->find(uuid(2))->state, EdgeOrderSyncState::blocked);
    // The drain ended at the block, so uuid(3) was never tried; that is why attempted is 2 and not
    // 3.
    EXPECT_EQ(store->find(uuid(3))->state, EdgeOrderSyncState::queued);
    EXPECT_TRUE(log().contains(QStringLiteral("edge: drain finished — {attempted: 2, confirmed: 1, rejected: 0, "
                                              "blocked: 1, unavailable: 0, stopped_early: true}")));

    // One order is released, uuid(2). uuid(3) had stayed queued and needs no release.
    EXPECT_EQ(call("POST", "/edge/v1/queue/retry-blocked", 200), (Json{{"released", 1}}));
    const EdgeOrder released = *store->find(uuid(2));
    EXPECT_EQ(released.state, EdgeOrderSyncState::queued);
    // The release clears the error and its status but keeps the count of attempts.
    EXPECT_EQ(released.attempts, 1);
    EXPECT_FALSE(released.lastError);
    EXPECT_FALSE(released.lastErrorStatus);
    EXPECT_EQ(call("POST", "/edge/v1/queue/drain", 200),
              (Json{{"attempted", 2}, {"confirmed", 2}, {"rejected", 0}, {"blocked", 0}, {"unavailable", 0}}));

    // Other paths and methods under the prefix.
    EXPECT_EQ(call("GET", "/edge/v1/queue/drain", 404), (Json{{"error", "not_found"}}));
    EXPECT_EQ(call("POST", "/edge/v1/queue", 404), (Json{{"error", "not_found"}}));
    EXPECT_EQ(call("GET", "/edge/v1/queue/", 404), (Json{{"error", "not_found"}}));
}

TEST_F(EdgeQueueTest, WithoutAnEdgeCredentialNothingIsSent)
{
    restart(/*withToken=*/false);
    queued(1);
    // The report keeps its usual counts, all 0, and adds why nothing was tried. The 409 lets the
    // tablet tell this from a drain that found an empty queue.
    EXPECT_EQ(call("POST", "/edge/v1/queue/drain", 409),
              (Json{{"skipped", true}, {"reason", "no_edge_credential"}, {"attempted", 0}, {"confirmed", 0},
                    {"rejected", 0}, {"blocked", 0}, {"unavailable", 0}}));
    EdgeQueue queue(*store, pushing(false));
    // No outcome, rather than unavailable: the push was not tried, and the order stays queued as
    // it was.
    EXPECT_EQ(test::runTask(queue.pushOne(uuid(1))), std::nullopt);
    EXPECT_TRUE(cloud().requests().isEmpty());
    EXPECT_EQ(store->find(uuid(1))->state, EdgeOrderSyncState::queued);
}

TEST_F(EdgeQueueTest, AnAddressThatMayNotCarryTheTokenAnswersUnavailableSendingNothing)
{
    restart();
    queued(1);
    EdgeBranchConfig plain = pushing();
    plain.baseUrlTemplate = QStringLiteral("http://{tenant}.example.com/api/v1");
    EdgeQueue queue(*store, plain);
    EXPECT_EQ(test::runTask(queue.pushOne(uuid(1))), EdgePushOutcome::unavailable);
    // The order gets the same error text as after a dropped connection.
    EXPECT_EQ(store->find(uuid(1))->lastError, u"connectionError");
    EXPECT_TRUE(cloud().requests().isEmpty());
}

TEST_F(EdgeQueueTest, OnePushSendsAnOrderInAnyStateButConfirmed)
{
    restart();
    Json request{{"type", "dine_in"}, {"items", Json::array({{{"product_id", 1}, {"qty", 1}}})}};
    // Saved but never enqueued. pushOne sends it all the same and fills in queuedAt itself, as
    // checked below.
    store->save(EdgeOrder::fromRequest(request, 5, clock.now().toUTC(), uuid(1)));
    EdgeQueue queue(*store, pushing());
    EXPECT_EQ(test::runTask(queue.pushOne(uuid(1))), EdgePushOutcome::confirmed);
    EXPECT_EQ(store->find(uuid(1))->queuedAt, clock.now().toUTC());
    EXPECT_EQ(test::runTask(queue.pushOne(uuid(1))), EdgePushOutcome::confirmed);
    EXPECT_EQ(cloud().requests().size(), 1);  // no call for a confirmed order
    // A uuid that the store doesn't hold gives no outcome.
    EXPECT_EQ(test::runTask(queue.pushOne(uuid(9))), std::nullopt);

    EdgeOrderChanges rejected;
    // A rejected order can be pushed again one at a time. The 503 then puts it back to queued, so
    // it leaves the rejected state even though the push failed.
    rejected.state = EdgeOrderSyncState::rejected;
    store->save(EdgeOrder::fromRequest(request, 5, clock.now().toUTC(), uuid(2)).copyWith(rejected));
    cloud().scriptApi(QStringLiteral("POST"), QStringLiteral("edge/orders"), CloudReply::json(503, Json::object()));
    EXPECT_EQ(test::runTask(queue.pushOne(uuid(2))), EdgePushOutcome::unavailable);
    EXPECT_EQ(store->find(uuid(2))->state, EdgeOrderSyncState::queued);
    EXPECT_EQ(store->find(uuid(2))->attempts, 1);
}

TEST_F(EdgeQueueTest, WhileADrainWaitsOnTheCloudASecondTabletWaitsBehindIt)
{
    restart();
    queued(1);
    // The delay runs on the test's clock, so the reply is held until the clock is advanced below.
    cloud().scriptApi(QStringLiteral("POST"), QStringLiteral("edge/orders"),
                      CloudReply::json(201, Json{{"body", {{"order_id", 1}}}}).after(std::chrono::seconds(5)));
    // Raw clients can send a request without waiting for its answer, which two requests in flight
    // at once require.
    test::RawHttpClient drainer(port, /*tls=*/true);
    test::RawHttpClient second(port, /*tls=*/true);
    ASSERT_EQ(test::pinOf(drainer.peerCertificate()), tls.pin);
    ASSERT_EQ(test::pinOf(second.peerCertificate()), tls.pin);
    drainer.send("POST /edge/v1/queue/drain HTTP/1.1\r\nHost: edge\r\nAuthorization: Bearer " + token.toUtf8() +
                 "\r\nContent-Length: 0\r\n\r\n");
    // The push is out and the cloud is sitting on it.
    ASSERT_TRUE(test::waitUntil([&] { return !cloud().requests().isEmpty(); }, std::chrono::seconds(10)));
    second.send("GET /edge/v1/health HTTP/1.1\r\nHost: edge\r\n\r\n");
    // The health request gets no answer within 300 ms because the drain still holds the server.
    EXPECT_FALSE(second.readReply(std::chrono::milliseconds(300)));

    clock.advance(std::chrono::seconds(5));
    const auto drained = drainer.readReply(std::chrono::seconds(10));
    ASSERT_TRUE(drained);
    EXPECT_EQ(drained->status, 200);
    // The waiting request was held and not dropped: it is answered on the same connection once the
    // drain is over.
    const auto health = second.readReply(std::chrono::seconds(10));
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(parseJson(health->body), EdgeServer::health());
}

}  // namespace
}  // namespace tillora
