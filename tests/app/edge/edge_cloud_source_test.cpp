/*
 * EdgeCloudSource is run against a StandinCloud in two ways. Some tests call its reads directly
 * through runTask and look at the request that arrived, the value returned and the note logged.
 * The others start an edge on top of it, pair a tablet, and follow the data from a refresh into
 * the snapshots and out again through the snapshot route. Replies are either scripted per path or
 * come from the cloud's own endpoints and state. Snapshot ages depend on the fixture's clock,
 * which the tests advance themselves.
 */
#include <memory>

#include <qcoro/qcorotask.h>

#include "cloud/cloud_state.h"
#include "cloud/edge_endpoints.h"
#include "cloud/register_viewer_endpoints.h"
#include "cloud/standin_cloud.h"
#include "edge/edge_cloud_source.h"
#include "edge/edge_snapshots.h"
#include "edge_server_fixture.h"
#include "support/run_task.h"

using namespace tillora;
using cloud::CloudReply;
using cloud::StandinCloud;

namespace {

// Adds a cloud to the edge fixture. Unlike the fixture for bad input it starts no edge by itself,
// so a test first chooses the configuration and the routes.
class EdgeCloudSourceTest : public test::EdgeServerTest {
protected:
    // The cloud has to be running before config() is called, because config() hands out its base
    // URL.
    EdgeCloudSourceTest()
    {
        cloud_ = std::make_unique<StandinCloud>();
        EXPECT_TRUE(cloud_->start());
    }

    // The two credentials have different texts so that a test can tell which one was sent. With
    // withEdgeToken false the edge credential is absent, not empty.
    EdgeBranchConfig config(bool withEdgeToken = true) const
    {
        return EdgeBranchConfig{QString::fromLatin1(cloud::demo::kTenant), 5, QStringLiteral("cloud-secret"),
                                withEdgeToken ? std::optional<QString>(QStringLiteral("edge-secret")) : std::nullopt,
                                2, cloud_->apiBaseUrl()};
    }
    // Every resource answers its own body.
    void scriptAllResources()
    {
        // The body names the path it was served from, so stored data can be traced to its
        // endpoint: the menu snapshot must hold {"from": "edge/menu"}.
        for (const char* path : {"tables", "printers", "sync/products", "sync/categories", "edge/menu", "edge/waiters"})
            cloud_->scriptApi(QStringLiteral("GET"), QString::fromLatin1(path),
                              CloudReply::json(200, Json{{"body", {{"from", path}}}}));
    }

    // Held by pointer so that a test can destroy the cloud halfway through and see how the edge
    // copes without it.
    std::unique_ptr<StandinCloud> cloud_;
    QString token;
};

TEST_F(EdgeCloudSourceTest, EachResourceGoesWithItsOwnCredentialAndQuery)
{
    scriptAllResources();
    EdgeCloudSource source(config());
    // Going through the store's own list means that a resource added there is tested too, but it
    // then needs a scripted path in scriptAllResources.
    for (const QString& resource : EdgeSnapshotStore::resources()) {
        const auto snapshot = test::runTask(source.fetch(resource));
        ASSERT_TRUE(snapshot) << resource.toStdString();
        EXPECT_EQ(snapshot->branchId, 5);
        // The time of the fetch comes from the injected clock, in UTC; later ages are counted from
        // it.
        EXPECT_EQ(snapshot->fetchedAt, clock.now().toUTC());
        EXPECT_FALSE(snapshot->version);
        const auto request = cloud_->lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->header("Accept"), QStringLiteral("application/json"));
        EXPECT_EQ(request->header("X-Tillora-Client"), QStringLiteral("edge"));
        EXPECT_EQ(request->header("X-Tenant"), QStringLiteral("demo"));
        // Exactly one credential may go out. Reads with the edge credential carry no query at all,
        // while bearer reads name the branch in the query.
        if (EdgeCloudSource::usesEdgeCredential(resource)) {
            EXPECT_EQ(request->header("X-Edge-Token"), QStringLiteral("edge-secret"));
            EXPECT_FALSE(request->header("Authorization"));
            EXPECT_TRUE(request->query.isEmpty());
        } else {
            EXPECT_EQ(request->header("Authorization"), QStringLiteral("Bearer cloud-secret"));
            EXPECT_FALSE(request->header("X-Edge-Token"));
            // The branch goes out under two names, and both must carry it.
            EXPECT_EQ(request->queryValue(QStringLiteral("branch_id")), QStringLiteral("5"));
            EXPECT_EQ(request->queryValue(QStringLiteral("filters[branch_id]")), QStringLiteral("5"));
        }
    }
    // A name outside the resource list gives nothing.
    EXPECT_FALSE(test::runTask(source.fetch(QStringLiteral("orders"))));
    source.close();
}

TEST_F(EdgeCloudSourceTest, AFailedReadIsNothingWithANoteThatSaysWhy)
{
    // A 200 is not enough for success: a missing "body", a null "body" and text that isn't JSON
    // all count as no body. A status of 500 and a dropped connection have notes of their own.
    const struct {
        const char* resource;
        CloudReply reply;
        const char* note;
    } cases[] = {
        {"tables", CloudReply::json(500, Json{{"message", "boom"}}), "edge: tables fetch returned 500"},
        {"printers", CloudReply::json(200, Json{{"data", Json::array()}}), "edge: printers fetch had no body"},
        {"products", CloudReply::json(200, Json{{"body", nullptr}}), "edge: products fetch had no body"},
        {"categories", CloudReply::text(200, "not json"), "edge: categories fetch had no body"},
        {"menu", CloudReply::dropped(), "edge: menu fetch unavailable (connectionError)"},
    };
    // Resource names are not cloud paths: "products", for example, is read from sync/products. The
    // replies are scripted by path, the fetches are made by name.
    const std::map<std::string, QString> paths{{"tables", "tables"},           {"printers", "printers"},
                                               {"products", "sync/products"}, {"categories", "sync/categories"},
                                               {"menu", "edge/menu"}};
    EdgeCloudSource source(config());
    for (const auto& c : cases) {
        // Qt sends a GET again by itself after a dropped connection.
        cloud_->scriptApi(QStringLiteral("GET"), paths.at(c.resource), c.reply, 2);
        EXPECT_FALSE(test::runTask(source.fetch(QString::fromLatin1(c.resource)))) << c.resource;
        // Each note names its resource, so one case can't add to the count of another, and exactly
        // one line per failure is expected.
        EXPECT_EQ(logCount(QString::fromUtf8(c.note)), 1) << c.resource << "\n" << log().toStdString();
    }

    // From here the edge credential is missing. The request list is cleared after the failed reads
    // above, so that it shows only what these three calls send.
    EdgeCloudSource withoutEdgeToken(config(false));
    cloud_->clearRequests();
    EXPECT_FALSE(test::runTask(withoutEdgeToken.fetch(QStringLiteral("waiters"))));
    EXPECT_FALSE(test::runTask(withoutEdgeToken.fetchOpenSessions()));
    EXPECT_FALSE(test::runTask(withoutEdgeToken.fetchActiveOrder(3)));
    EXPECT_TRUE(cloud_->requests().isEmpty()) << "nothing is sent without the credential";
    EXPECT_EQ(logCount(QStringLiteral("edge: waiters needs the Edge credential, which is not configured")), 1);
    EXPECT_EQ(logCount(QStringLiteral("edge: session read needs the Edge credential, which is not configured")), 1);
    EXPECT_EQ(logCount(QStringLiteral("edge: active-order read needs the Edge credential, which is not configured")),
              1);
}

TEST_F(EdgeCloudSourceTest, OpenSessionsKeepOnlyWellFormedEntries)
{
    EdgeCloudSource source(config());
    // Two of the five entries survive. Session 10 has a number for its name, which costs it only
    // the name; session 11 lacks a register, "12" is text instead of a number, and "x" is no
    // object, so these are dropped whole.
    cloud_->scriptApi(QStringLiteral("GET"), QStringLiteral("edge/sessions"),
                      CloudReply::json(200, Json::parse(R"({"body":{"sessions":[
                          {"session_id":9,"register_id":2,"register_name":"Front"},
                          {"session_id":10,"register_id":3,"register_name":4},
                          {"session_id":11},{"session_id":"12","register_id":4},"x"]}})")));
    const auto open = test::runTask(source.fetchOpenSessions());
    ASSERT_TRUE(open);
    // The fields stand in the order register, name, session: session 9 on register 2 becomes {2,
    // "Front", 9}.
    EXPECT_EQ(*open, (QList<EdgeOpenSession>{{2, QStringLiteral("Front"), 9}, {3, std::nullopt, 10}}));
    EXPECT_EQ(cloud_->lastRequest()->header("X-Edge-Token"), QStringLiteral("edge-secret"));

    // An object where the list should be makes the whole read fail. That differs from an empty
    // list, which would say that no session is open.
    cloud_->scriptApi(QStringLiteral("GET"), QStringLiteral("edge/sessions"),
                      CloudReply::json(200, Json::parse(R"({"body":{"sessions":{"a":1}}})")));
    EXPECT_FALSE(test::runTask(source.fetchOpenSessions()));
    cloud_->scriptApi(QStringLiteral("GET"), QStringLiteral("edge/sessions"), CloudReply::json(403, Json::object()));
    EXPECT_FALSE(test::runTask(source.fetchOpenSessions()));
    EXPECT_EQ(logCount(QStringLiteral("edge: session read returned 403")), 1);
}

TEST_F(EdgeCloudSourceTest, RefreshSavesWhatItGotAndTheActiveOrderIsHandedOn)
{
    // Only the routes named here are given to the edge; the pairing afterwards supplies the token
    // that the tablet's calls below carry.
    startEdge(config(), EdgeRoutes{.snapshot = edgeSnapshotRoute(),
                                   .refresh = edgeRefreshRoute(),
                                   .activeOrder = edgeActiveOrderRoute()});
    token = pairTablet();
    scriptAllResources();
    auto refreshed = tablet->post("/edge/v1/refresh", Json::object(), token);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->status, 200);
    EXPECT_EQ(refreshed->json(), Json::parse(R"({"refreshed":["tables","printers","products","categories","menu",
                                                  "waiters"],"unavailable":[]})"));
    // Time passes between the good refresh and the failed one, so that the age can show which of
    // them the snapshot dates from.
    clock.advance(std::chrono::seconds(61));

    // The cloud goes away: the old files stay and age.
    cloud_.reset();
    // The refresh still answers, with the same six names now under "unavailable", in the same
    // order.
    refreshed = tablet->post("/edge/v1/refresh", Json::object(), token);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->json(), Json::parse(R"({"refreshed":[],"unavailable":["tables","printers","products",
                                                  "categories","menu","waiters"]})"));
    // The age is 61, not 0: a failed refresh touches neither the stored data nor its time.
    const auto menu = tablet->get("/edge/v1/snapshot/menu", token);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->json()["age_seconds"], 61);
    EXPECT_EQ(menu->json()["data"], (Json{{"from", "edge/menu"}}));

    const auto down = tablet->get("/edge/v1/tables/3/active-order", token);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    EXPECT_EQ(down->json(), (Json{{"error", "cloud_unavailable"}}));
    // The cloud is still down here, yet these get 404 and not the 503 above. The table id is
    // therefore checked before the cloud is asked: it must be a number above zero.
    for (const QByteArray path : {"/edge/v1/tables/0/active-order", "/edge/v1/tables/x/active-order",
                                  "/edge/v1/tables/-3/active-order", "/edge/v1/tables//active-order"}) {
        const auto reply = tablet->get(path, token);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404) << path.toStdString();
        EXPECT_EQ(reply->json(), (Json{{"error", "not_found"}})) << path.toStdString();
    }
    EXPECT_TRUE(healthAnswers());
}

TEST_F(EdgeCloudSourceTest, TheCloudsOwnReadsFillTheSnapshotsWhichAgeUntilTheNextRefresh)
{
    // Downtown (branch 1), signed in as the cashier, with the demo edge credential.
    EdgeBranchConfig downtown{QString::fromLatin1(cloud::demo::kTenant), 1, QString::fromLatin1(cloud::demo::kCashierToken),
                              QString::fromLatin1(cloud::kDemoEdgeToken), 2, cloud_->apiBaseUrl()};
    startEdge(downtown, EdgeRoutes{.snapshot = edgeSnapshotRoute(),
                                   .refresh = edgeRefreshRoute(),
                                   .activeOrder = edgeActiveOrderRoute()});
    token = pairTablet();
    // Before the first refresh there is nothing to serve, and the reply names the resource so that
    // this 404 can be told from an unknown path.
    auto reply = tablet->get("/edge/v1/snapshot/menu", token);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    EXPECT_EQ(reply->json(), (Json{{"error", "no_snapshot"}, {"resource", "menu"}}));

    reply = tablet->post("/edge/v1/refresh", Json::object(), token);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->json()["unavailable"], Json::array());
    reply = tablet->get("/edge/v1/snapshot/tables", token);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->json()["age_seconds"], 0);
    // Compared with the cloud's live state for branch 1, so that nothing may be lost or changed on
    // the way through the snapshot.
    EXPECT_EQ(reply->json()["data"]["tables"], cloud::viewer_state::tables(cloud_->state(), 1));
    reply = tablet->get("/edge/v1/snapshot/waiters", token);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->json()["data"]["waiters"].size(), 2u) << reply->body.toStdString();

    // 90.9 s is reported as 90: the age is cut to whole seconds, not rounded.
    clock.advance(std::chrono::milliseconds(90'900));
    reply = tablet->get("/edge/v1/snapshot/tables", token);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->json()["age_seconds"], 90);
    EXPECT_TRUE(tablet->post("/edge/v1/refresh", Json::object(), token));
    reply = tablet->get("/edge/v1/snapshot/tables", token);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->json()["age_seconds"], 0);

    // A table's active order, as the cloud's table plan has it.
    cloud::viewer_state::viewer(cloud_->state())["tables"][0]["order"] = Json{{"id", 77}, {"reference_no", "A-77"}};
    // The order was put into the cloud's state after the last refresh, so finding it here shows
    // that this route reads the cloud at once and not a snapshot. The reply is the order itself,
    // without the "body" around it.
    reply = tablet->get("/edge/v1/tables/1/active-order", token);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->json(), (Json{{"id", 77}, {"reference_no", "A-77"}}));
    // Status 404 is the cloud's own, passed on. The empty object tells it from the edge's refusal
    // of a bad id, which says "not_found".
    reply = tablet->get("/edge/v1/tables/9/active-order", token);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    EXPECT_EQ(reply->json(), Json::object()) << "the cloud's reply had no body";

    // A second source beside the one in the running edge, used to call the session read directly.
    EdgeCloudSource source(downtown);
    const auto open = test::runTask(source.fetchOpenSessions());
    ASSERT_TRUE(open);
    ASSERT_EQ(open->size(), 1);
    EXPECT_EQ(open->front().registerName, QStringLiteral("Front Counter"));

    // Without the edge token the bearer resources still refresh; with a
    // token the cloud doesn't know, the edge's reads are refused.
    EdgeBranchConfig noEdgeToken = downtown;
    noEdgeToken.edgeToken.reset();
    // Starts an edge with the reduced configuration, and the tablet pairs again for the token used
    // below.
    startEdge(noEdgeToken, EdgeRoutes{.refresh = edgeRefreshRoute()});
    token = pairTablet();
    reply = tablet->post("/edge/v1/refresh", Json::object(), token);
    ASSERT_TRUE(reply);
    // A partial refresh is still a success: the four bearer resources are saved, and the two that
    // need the edge credential are listed as unavailable.
    EXPECT_EQ(reply->json(), Json::parse(R"({"refreshed":["tables","printers","products","categories"],
                                             "unavailable":["menu","waiters"]})"));
    EdgeBranchConfig unknownEdgeToken = downtown;
    // A wrong credential is sent, unlike a missing one, so the note reports the cloud's 401 and
    // not a missing configuration.
    unknownEdgeToken.edgeToken = QStringLiteral("revoked");
    EdgeCloudSource refused(unknownEdgeToken);
    EXPECT_FALSE(test::runTask(refused.fetch(QStringLiteral("menu"))));
    EXPECT_EQ(logCount(QStringLiteral("edge: menu fetch returned 401")), 1);
    refused.close();
    source.close();
}

}  // namespace
