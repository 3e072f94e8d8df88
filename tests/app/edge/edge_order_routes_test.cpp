#include <iterator>

#include <QDir>

#include <gtest/gtest.h>

#include "cloud/edge_endpoints.h"
#include "cloud/register_viewer_endpoints.h"
#include "cloud/standin_cloud.h"
#include "edge/edge_order_routes.h"
#include "edge/edge_queue_routes.h"
#include "edge_server_fixture.h"

namespace tillora {
namespace {

using cloud::CloudReply;
using cloud::StandinCloud;

using test::noFolderSync;

QString uuid(int n)
{
    return test::orderUuid(n);
}
QByteArray uuidBytes(int n)
{
    return uuid(n).toUtf8();
}

// Has no uuid, so the edge makes one unless the test adds it by with(). Without a table the key is
// left out, not null; orderBody(0) does send table_id 0, for the case that refuses it.
Json orderBody(std::optional<qint64> table = std::nullopt)
{
    Json body{{"type", "dine_in"}, {"items", Json::array({{{"product_id", 1}, {"qty", 2}}})}};
    if (table)
        body["table_id"] = *table;
    return body;
}

Json with(Json body, const char* key, Json value)
{
    body[key] = std::move(value);
    return body;
}

// Every key of `expected` as the reply has it.
void expectSubset(const Json& reply, const Json& expected, const std::string& label)
{
    for (const auto& [key, value] : expected.items())
        EXPECT_EQ(jsonMember(reply, key.c_str()), value) << label << ": " << key << " in " << reply.dump();
}

// An edge in this process with the order and queue routes over a store of
// its own, a paired tablet and a stand-in cloud for the branch.
class EdgeOrderRoutesTest : public test::EdgeServerTest {
protected:
    EdgeOrderRoutesTest() { freshCloud(); }

    // A stand-in with no scripts and no requests; the edge must start again
    // towards it.
    void freshCloud()
    {
        cloud_ = std::make_unique<StandinCloud>();
        EXPECT_TRUE(cloud_->start());
    }
    StandinCloud& cloud() const { return *cloud_; }

    // Branch 5 is the one the store is loaded for and the cloud's table rows use. Without the edge
    // token the cashier token is still there, so the push test can show that a push needs the
    // edge's own.
    EdgeBranchConfig config(bool withEdgeToken = true) const
    {
        EdgeBranchConfig config{QString::fromLatin1(cloud::demo::kTenant), 5,
                                QString::fromLatin1(cloud::demo::kCashierToken), std::nullopt, 2, cloud().apiBaseUrl()};
        if (withEdgeToken)
            config.edgeToken = QString::fromLatin1(cloud::kDemoEdgeToken);
        return config;
    }

    // Can run more than once in a test. Orders come back from their files, with state and
    // attempts, while a tablet is paired anew and token replaced, so send() speaks for the latest
    // tablet.
    void start(bool withEdgeToken = true)
    {
        store = EdgeOrderStore::load(5, &noFolderSync);
        EdgeRoutes routes;
        routes.orders = edgeOrderRoute(store.get(), staff);
        routes.queue = edgeQueueRoute(store.get());
        startEdge(config(withEdgeToken), routes);
        token = pairTablet();
    }

    // An order saved straight into the store in that state.
    EdgeOrder seed(int n, EdgeOrderSyncState state, std::optional<qint64> table = std::nullopt)
    {
        // copyWith() changes the state alone, so a seeded confirmed order has nothing from the
        // cloud in it. Saving past the routes skips their checks, such as the one for a table
        // already held.
        EdgeOrder order = EdgeOrder::fromRequest(orderBody(table), 5, clock.now().toUTC(), uuid(n));
        EdgeOrderChanges changes;
        changes.state = state;
        return store->save(order.copyWith(changes));
    }

    // Sends the bytes as they are, so that a case can send broken JSON; the overload below dumps a
    // Json value first. The result is empty without a reply, so tests assert it before use.
    std::optional<test::TabletClient::Reply> send(const QByteArray& method, const QByteArray& path,
                                                   const QByteArray& body = {},
                                                   const QList<HttpHeaders::Entry>& headers = {})
    {
        return tablet->request(method, path, token, body, headers);
    }
    std::optional<test::TabletClient::Reply> send(const QByteArray& method, const QByteArray& path, const Json& body,
                                                   const QList<HttpHeaders::Entry>& headers = {})
    {
        return send(method, path, QByteArray::fromStdString(body.dump()), headers);
    }

    void setCloudTables(Json rows) { cloud::viewer_state::viewer(cloud().state())["tables"] = std::move(rows); }

    std::unique_ptr<StandinCloud> cloud_;
    std::unique_ptr<EdgeOrderStore> store;
    EdgeStaffStore staff;
    QString token;
};

struct RouteCase {
    const char* name;
    QByteArray method;
    QByteArray path;
    std::optional<Json> body;  // nothing: the raw bytes
    QByteArray raw;
    int status;
    Json expected;
    // The whole body is `expected` (error replies); else its keys only.
    bool exact;
};

// The cases share one store and run in the order given, and later ones build on earlier ones.
// Order 1 starts at revision 1 on table 3; its three accepted edits give revisions 2, 3 and 4, and
// queueing it turns the last edit into a 409. Round 20 must be created before it can be repeated.
TEST_F(EdgeOrderRoutesTest, EachRequestIsAnsweredWithItsStatusAndBody)
{
    start();
    // One order for each state. Orders 1, 2 and 4 are on tables 3, 4 and 6, and the cases show
    // what that does to a table: a new order for table 4 is refused, since order 2 is queued, and
    // one for table 6 is taken, since order 4 is rejected.
    const EdgeOrder local = seed(1, EdgeOrderSyncState::local, 3);
    seed(2, EdgeOrderSyncState::queued, 4);
    seed(3, EdgeOrderSyncState::confirmed);
    seed(4, EdgeOrderSyncState::rejected, 6);
    seed(5, EdgeOrderSyncState::blocked);
    seed(6, EdgeOrderSyncState::pushing);
    const QByteArray orders = "/edge/v1/orders";
    const QByteArray one = orders + "/" + uuidBytes(1);
    // The parent's state is checked before the table: a round of queued order 2 names table 4,
    // which that order holds, yet the answer is parent_in_transit and not a table conflict.
    const auto parentInTransit = [](int n, const char* state) {
        return Json{{"error", "parent_in_transit"}, {"uuid", toUtf8(uuid(n))}, {"state", state}};
    };
    // A path the routes don't have, or can't decode, gets this bare 404. A well-formed path with a
    // uuid the store lacks gets unknown_order instead, with the uuid decoded, as a%2Fb becomes
    // a/b.
    const Json notFound{{"error", "not_found"}};
    const Json invalidBody{{"error", "invalid_body"}};
    const Json badUuid{{"error", "invalid"}, {"field", "uuid"}, {"problem", "must be a uuid"}};

    // Several cases fix the order of checks. A known uuid is answered before the body is
    // validated: with items set to 3 the reply is still 200, with the order as stored. An unknown
    // uuid is reported before a wrong method. In an edit an absent field and a null one differ:
    // without guest_count the 3 guests stay, with null they are cleared. An absent table_id,
    // though, drops the table.
    const std::vector<RouteCase> cases = {
        // Paths as sent.
        {"list", "GET", orders, std::nullopt, {}, 200, Json{{"branch_id", 5}}, false},
        {"list with a trailing slash", "GET", orders + "/", std::nullopt, {}, 404, notFound, true},
        {"create with a trailing slash", "POST", orders + "/", orderBody(), {}, 404, notFound, true},
        {"delete on the list", "DELETE", orders, std::nullopt, {}, 404, notFound, true},
        {"doubled slash before a uuid", "GET", orders + "//" + uuidBytes(1), std::nullopt, {}, 200,
         Json{{"uuid", toUtf8(uuid(1))}, {"state", "local"}, {"editable", true}}, false},
        {"trailing slash after a uuid", "GET", one + "/", std::nullopt, {}, 200, Json{{"uuid", toUtf8(uuid(1))}}, false},
        {"three pieces", "POST", one + "/queue/now", Json::object(), {}, 404, notFound, true},
        {"unknown action", "POST", one + "/cancel", Json::object(), {}, 404, notFound, true},
        {"push by GET", "GET", one + "/push", std::nullopt, {}, 404, notFound, true},
        {"unknown uuid", "GET", orders + "/" + uuidBytes(99), std::nullopt, {}, 404,
         Json{{"error", "unknown_order"}, {"uuid", toUtf8(uuid(99))}}, true},
        {"uuid decoded", "GET", orders + "/a%2Fb", std::nullopt, {}, 404,
         Json{{"error", "unknown_order"}, {"uuid", "a/b"}}, true},
        {"malformed escape", "GET", orders + "/%4", std::nullopt, {}, 404, notFound, true},
        {"unknown uuid before the method", "DELETE", orders + "/" + uuidBytes(99), std::nullopt, {}, 404,
         Json{{"error", "unknown_order"}, {"uuid", toUtf8(uuid(99))}}, true},
        // Creation.
        {"no body", "POST", orders, std::nullopt, {}, 400, invalidBody, true},
        {"not JSON", "POST", orders, std::nullopt, "{\"type\":", 400, invalidBody, true},
        {"not an object", "POST", orders, Json::array({1}), {}, 400, invalidBody, true},
        {"not a uuid", "POST", orders, with(orderBody(), "uuid", "order-1"), {}, 422, badUuid, true},
        {"uuid as a number", "POST", orders, with(orderBody(), "uuid", 12), {}, 422, badUuid, true},
        {"no lines", "POST", orders, with(orderBody(), "items", Json::array()), {}, 422,
         Json{{"error", "invalid"}, {"field", "items"}, {"problem", "must be a non-empty list"}}, true},
        {"quantity 0", "POST", orders,
         with(orderBody(), "items", Json::array({{{"product_id", 1}, {"qty", 0}}})), {}, 422,
         Json{{"error", "invalid"}, {"field", "items.0.qty"}, {"problem", "must be between 1 and 9999"}}, true},
        {"unknown type", "POST", orders, with(orderBody(), "type", "boat"), {}, 422,
         Json{{"error", "invalid"}, {"field", "type"}}, false},
        {"table 0", "POST", orders, orderBody(0), {}, 422,
         Json{{"error", "invalid"}, {"field", "table_id"}, {"problem", "must be a positive integer"}}, true},
        {"repeated uuid with another, invalid body", "POST", orders, Json{{"uuid", toUtf8(uuid(1))}, {"items", 3}}, {},
         200, Json{{"uuid", toUtf8(uuid(1))}, {"revision", 1}, {"table_id", 3}, {"duplicate", true}}, false},
        {"table held by a queued order", "POST", orders, orderBody(4), {}, 409,
         Json{{"error", "table_has_active_order"}, {"table_id", 4}, {"uuid", toUtf8(uuid(2))}}, true},
        {"table of a rejected order is free", "POST", orders, with(orderBody(6), "uuid", toUtf8(uuid(10))), {}, 201,
         Json{{"uuid", toUtf8(uuid(10))}, {"table_id", 6}, {"state", "local"}, {"revision", 1}}, false},
        // Edits.
        {"edit of a queued order", "PUT", orders + "/" + uuidBytes(2), orderBody(), {}, 409,
         Json{{"error", "order_not_editable"}, {"state", "queued"}, {"uuid", toUtf8(uuid(2))}}, true},
        {"edit of a confirmed order", "PUT", orders + "/" + uuidBytes(3), orderBody(), {}, 409,
         Json{{"error", "order_not_editable"}, {"state", "confirmed"}, {"uuid", toUtf8(uuid(3))}}, true},
        {"edit without JSON", "PUT", one, std::nullopt, "items", 400, invalidBody, true},
        {"edit without lines", "PUT", one, Json{{"items", Json::array()}}, {}, 422,
         Json{{"error", "invalid"}, {"field", "items"}, {"problem", "must be a non-empty list"}}, true},
        {"edit onto a held table", "PUT", one, orderBody(4), {}, 409,
         Json{{"error", "table_has_active_order"}, {"table_id", 4}, {"uuid", toUtf8(uuid(2))}}, true},
        {"edit keeps the type, drops the table", "PUT", one,
         Json{{"type", "takeaway"}, {"guest_count", 3}, {"items", Json::array({{{"product_id", 2}, {"qty", 1}}})}}, {},
         200,
         Json{{"type", "dine_in"}, {"table_id", nullptr}, {"guest_count", 3}, {"revision", 2}, {"state", "local"},
              {"items", Json::array({{{"product_id", 2}, {"qty", 1}}})}},
         false},
        {"edit without guests keeps them", "PUT", one,
         Json{{"notes", "window"}, {"items", Json::array({{{"product_id", 2}, {"qty", 1}}})}}, {}, 200,
         Json{{"guest_count", 3}, {"notes", "window"}, {"revision", 3}}, false},
        {"a null clears", "PUT", one,
         Json{{"notes", nullptr}, {"guest_count", nullptr}, {"items", Json::array({{{"product_id", 2}, {"qty", 1}}})}},
         {}, 200, Json{{"guest_count", nullptr}, {"notes", nullptr}, {"revision", 4}}, false},
        // Rounds, for parents in each state.
        {"round of a local parent", "POST", one + "/rounds", orderBody(3), {}, 409, parentInTransit(1, "local"), true},
        {"round of a queued parent", "POST", orders + "/" + uuidBytes(2) + "/rounds", orderBody(4), {}, 409,
         parentInTransit(2, "queued"), true},
        {"round of a rejected parent", "POST", orders + "/" + uuidBytes(4) + "/rounds", orderBody(6), {}, 409,
         parentInTransit(4, "rejected"), true},
        {"round of a blocked parent", "POST", orders + "/" + uuidBytes(5) + "/rounds", orderBody(6), {}, 409,
         parentInTransit(5, "blocked"), true},
        {"round of a parent mid-push", "POST", orders + "/" + uuidBytes(6) + "/rounds", orderBody(6), {}, 409,
         parentInTransit(6, "pushing"), true},
        {"round without a table", "POST", orders + "/" + uuidBytes(3) + "/rounds", orderBody(), {}, 422,
         Json{{"error", "invalid"}, {"field", "table_id"}, {"problem", "must be a positive integer"}}, true},
        {"round with a bad uuid", "POST", orders + "/" + uuidBytes(3) + "/rounds", with(orderBody(5), "uuid", "r1"), {},
         422, badUuid, true},
        {"round without a body", "POST", orders + "/" + uuidBytes(3) + "/rounds", std::nullopt, {}, 400, invalidBody,
         true},
        {"round of a dot parent", "POST", orders + "/%2E%2E/rounds", orderBody(5), {}, 422,
         Json{{"error", "invalid"}, {"field", "parent_uuid"}, {"problem", "must name an order"}}, true},
        {"round of a confirmed parent", "POST", orders + "/" + uuidBytes(3) + "/rounds/",
         with(orderBody(5), "uuid", toUtf8(uuid(20))), {}, 201,
         Json{{"uuid", toUtf8(uuid(20))}, {"parent_uuid", toUtf8(uuid(3))}, {"table_id", 5}, {"state", "local"}},
         false},
        {"round of a parent the edge doesn't know", "POST", orders + "/cloud-77/rounds", orderBody(8), {}, 201,
         Json{{"parent_uuid", "cloud-77"}, {"type", "dine_in"}}, false},
        {"repeated round", "POST", orders + "/" + uuidBytes(3) + "/rounds", with(Json::object(), "uuid", toUtf8(uuid(20))),
         {}, 200, Json{{"uuid", toUtf8(uuid(20))}, {"duplicate", true}}, false},
        {"round of a round's uuid that is local", "POST", orders + "/" + uuidBytes(20) + "/rounds", orderBody(5), {}, 409,
         parentInTransit(20, "local"), true},
        // Queueing.
        {"queue a local order", "POST", one + "/queue", std::nullopt, {}, 200,
         Json{{"state", "queued"}, {"duplicate", false}}, false},
        {"queue it again", "POST", one + "/queue", std::nullopt, {}, 200, Json{{"state", "queued"}, {"duplicate", true}},
         false},
        {"edit once queued", "PUT", one, orderBody(), {}, 409,
         Json{{"error", "order_not_editable"}, {"state", "queued"}, {"uuid", toUtf8(uuid(1))}}, true},
    };
    for (const RouteCase& c : cases) {
        const auto before = edgeFiles();
        const QByteArray body = c.body ? QByteArray::fromStdString(c.body->dump()) : c.raw;
        const auto reply = send(c.method, c.path, body);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->status, c.status) << c.name << ": " << reply->body.toStdString();
        if (c.exact)
            EXPECT_EQ(reply->json(), c.expected) << c.name;
        else
            expectSubset(reply->json(), c.expected, c.name);
        // A repeat is answered with 200, so the status alone doesn't tell it from a change; the
        // duplicate flag does. The health request shows that the edge still serves after a request
        // it refused.
        if (c.status >= 400 || jsonMember(reply->json(), "duplicate") == true) {
            EXPECT_EQ(edgeFiles(), before) << c.name << ": a refused or repeated request changes no file";
            EXPECT_TRUE(healthAnswers()) << c.name;
        }
    }

    // The list holds every order and round in the store's order, all states.
    const auto list = send("GET", orders);
    ASSERT_TRUE(list);
    const Json listed = list->json();
    Json uuids = Json::array();
    for (const auto& order : listed["orders"])
        uuids.push_back(order["uuid"]);
    // Nine by now: six seeded, order 10, round 20 and the round of cloud-77. Edits, repeats and
    // refusals added none.
    ASSERT_EQ(uuids.size(), store->orders().size()) << list->status << list->body.toStdString();
    EXPECT_EQ(uuids.front(), toUtf8(local.uuid));
    EXPECT_TRUE(log().contains(QStringLiteral("edge: order ") + uuid(10) + QStringLiteral(" accepted locally")));
    EXPECT_TRUE(log().contains(QStringLiteral("edge: round ") + uuid(20) + QStringLiteral(" for order ") + uuid(3)
                               + QStringLiteral(" accepted locally")));
}

TEST_F(EdgeOrderRoutesTest, ANewOrderWithoutUuidGetsAFreshOne)
{
    start();
    const auto reply = send("POST", "/edge/v1/orders", orderBody(3));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 201);
    const QString minted = fromUtf8(reply->json().value("uuid", std::string()));
    EXPECT_TRUE(EdgeOrder::isValidUuid(minted)) << minted.toStdString();
    // Position 14 is the version digit, after eight digits, a dash, four digits and a dash; 4 is
    // the random kind.
    EXPECT_EQ(minted[14], QLatin1Char('4'));
    EXPECT_TRUE(store->find(minted));
    EXPECT_TRUE(edgeFile(QStringLiteral("orders/") + minted + QStringLiteral(".json")));
}

// The uuid is free in the store but its file is there: start() loads branch 5, and this order is
// of branch 9. Creating it without a look at the disk would overwrite the other branch's order, so
// both ways to create one must refuse.
TEST_F(EdgeOrderRoutesTest, AFileTheStoreDidNotLoadRefusesTheNewOrderAndStaysAsItWas)
{
    // Another branch's order under the uuid a tablet now sends.
    const QString foreign = uuid(7);
    EdgeOrder theirs = EdgeOrder::fromRequest(orderBody(), 9, clock.now().toUTC(), foreign);
    QDir().mkpath(edgePath(QStringLiteral("orders")));
    writeEdgeFile(QStringLiteral("orders/") + foreign + QStringLiteral(".json"),
                  QByteArray::fromStdString(theirs.toJson().dump()));
    start();
    const auto before = edgeFiles();
    // Order 3 isn't known here, which a round allows for its parent, so the second request gets as
    // far as the file.
    for (const QByteArray& path : {QByteArray("/edge/v1/orders"), "/edge/v1/orders/" + uuidBytes(3) + "/rounds"}) {
        const auto reply = send("POST", path, with(orderBody(5), "uuid", toUtf8(foreign)));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 409) << path.toStdString();
        EXPECT_EQ(reply->json(), (Json{{"error", "order_file_refused"}, {"uuid", toUtf8(foreign)}}));
        EXPECT_EQ(edgeFiles(), before);
        EXPECT_FALSE(store->find(foreign));
    }
}

// An acting user is set only if the header names a session that is alive and was opened for the
// tablet that sends it. In the other cases the order is still created with 201, without an acting
// user: the session tells who acts and doesn't decide whether the tablet may order.
TEST_F(EdgeOrderRoutesTest, TheActingStaffMemberComesFromALiveSessionOfTheSameTablet)
{
    start();
    // The tablet start() has just paired, so the live session is bound to the device that send()
    // speaks for.
    const QString device = devices.devices().back().deviceId;
    const EdgeStaffUser waiter{42, QStringLiteral("Sami"), 5, QStringLiteral("Waiter"), {QStringLiteral("orders")}};
    const QString live = staff.open(QStringLiteral("staff-cloud-token"), device, waiter).token;
    const QString otherDevices =
        staff.open(QStringLiteral("other-cloud-token"), QStringLiteral("dev_ffffffffffffffff"),
                   EdgeStaffUser{43, QStringLiteral("Lina"), 5, std::nullopt, {}})
            .token;
    struct {
        const char* name;
        QByteArray header;
        Json acting;
    } cases[] = {
        {"live session", live.toUtf8(), 42},
        {"no header", {}, nullptr},
        {"unknown token", "not-a-session", nullptr},
        {"another tablet's session", otherDevices.toUtf8(), nullptr},
    };
    // Each case takes two uuids, the order's and then the round's: 31 and 32 for the live session,
    // 33 and 34 without a header. The edits below rely on 31 having an acting user and 33 having
    // none.
    int n = 30;
    for (const auto& c : cases) {
        QList<HttpHeaders::Entry> headers;
        if (!c.header.isEmpty())
            headers.append({"X-Staff-Session", c.header});
        const auto reply = send("POST", "/edge/v1/orders", with(orderBody(), "uuid", toUtf8(uuid(++n))), headers);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 201) << c.name;
        EXPECT_EQ(jsonMember(reply->json(), "acting_user_id"), c.acting) << c.name;
        const auto round = send("POST", "/edge/v1/orders/cloud-1/rounds", with(orderBody(2), "uuid", toUtf8(uuid(++n))),
                                headers);
        ASSERT_TRUE(round);
        EXPECT_EQ(jsonMember(round->json(), "acting_user_id"), c.acting) << c.name << " (round)";
        for (const auto& answered : {reply->body, round->body})
            EXPECT_FALSE(answered.contains("cloud-token")) << c.name;
    }
    // The cloud tokens are in no file and not in the log.
    for (const auto& [name, contents] : edgeFiles())
        EXPECT_FALSE(contents.contains("cloud-token")) << name.toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("cloud-token")));

    // An edit keeps the order's acting user, whoever sends it.
    auto edited = send("PUT", "/edge/v1/orders/" + uuidBytes(33), orderBody(), {{"X-Staff-Session", live.toUtf8()}});
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->status, 200);
    EXPECT_EQ(jsonMember(edited->json(), "acting_user_id"), nullptr);
    // Order 31 keeps 42 though this edit has no session, as 33 above stayed without a user though
    // its edit had one.
    edited = send("PUT", "/edge/v1/orders/" + uuidBytes(31), orderBody());
    ASSERT_TRUE(edited);
    EXPECT_EQ(jsonMember(edited->json(), "acting_user_id"), 42);

    // A day and a moment without use ends the session: no acting user then.
    clock.advance(std::chrono::hours(24) + std::chrono::milliseconds(1));
    // The tablet's own token still works, so the answer is 201 and only the user is missing.
    const auto expired = send("POST", "/edge/v1/orders", orderBody(), {{"X-Staff-Session", live.toUtf8()}});
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 201);
    EXPECT_EQ(jsonMember(expired->json(), "acting_user_id"), nullptr);
}

// One order goes through four pushes, with a restart before each. Its attempts grow 1, 2, 3, 4
// because start() reads them back from the file, and a push is allowed from the state the one
// before left: local, queued, blocked, rejected. A rejection is an answer from the cloud about the
// order and gives 200; an unreachable cloud gives 503 and a refused edge 409.
TEST_F(EdgeOrderRoutesTest, APushAnswersWithTheOrdersStateAfterwards)
{
    start(/*withEdgeToken=*/false);
    seed(1, EdgeOrderSyncState::local);
    // Taken to show that a push without the edge token stops before it counts an attempt or asks
    // the cloud; the first case below still gets attempts 1.
    const auto before = edgeFiles();
    auto reply = send("POST", "/edge/v1/orders/" + uuidBytes(1) + "/push");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 409);
    EXPECT_EQ(reply->json(), (Json{{"error", "no_edge_credential"}, {"uuid", toUtf8(uuid(1))}}));
    EXPECT_EQ(edgeFiles(), before);
    EXPECT_TRUE(cloud().requests().isEmpty());

    const struct {
        const char* name;
        std::optional<CloudReply> reply;  // nothing: the stand-in's own route
        int status;
        Json expected;
    } cases[] = {
        {"cloud down", CloudReply::dropped(), 503,
         Json{{"state", "queued"}, {"attempts", 1}, {"last_error", "connectionError"}, {"error", "cloud_unavailable"}}},
        {"edge refused", CloudReply::json(401, Json{{"message", "Revoked."}}), 409,
         Json{{"state", "blocked"}, {"attempts", 2}, {"error", "edge_blocked"}}},
        {"rejected", CloudReply::json(422, Json{{"message", "No such product."}}), 200,
         Json{{"state", "rejected"}, {"attempts", 3}, {"last_error", "No such product."}}},
        {"sent again and taken", std::nullopt, 200,
         Json{{"state", "confirmed"}, {"attempts", 4}, {"priced", true}, {"reference_no", "E-1"}}},
    };
    for (const auto& c : cases) {
        freshCloud();
        start();
        if (c.reply)
            cloud().scriptApi(QStringLiteral("POST"), QStringLiteral("edge/orders"), *c.reply, -1);
        reply = send("POST", "/edge/v1/orders/" + uuidBytes(1) + "/push");
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->status, c.status) << c.name << ": " << reply->body.toStdString();
        const Json answered = reply->json();
        expectSubset(answered, c.expected, c.name);
        // The wire form first, "error" last.
        if (c.expected.contains("error"))
            EXPECT_EQ(std::prev(answered.end()).key(), "error") << c.name;
        EXPECT_EQ(store->find(uuid(1))->toWireJson()["state"], c.expected["state"]) << c.name;
    }

    // Confirmed: the same order, without asking the cloud again.
    cloud().clearRequests();
    reply = send("POST", "/edge/v1/orders/" + uuidBytes(1) + "/push");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    expectSubset(reply->json(), Json{{"state", "confirmed"}, {"duplicate", true}}, "confirmed");
    EXPECT_TRUE(cloud().requests().isEmpty());
}

// Follows one order through three requests: created as local, marked queued, then sent by the
// drain. Both ends are read afterwards, the edge for what the cloud gave the order and the cloud
// for what the tablet had sent.
TEST_F(EdgeOrderRoutesTest, ATabletsOrderReachesTheCloudThroughCreateQueueAndDrain)
{
    start();
    const Json body{{"uuid", toUtf8(uuid(1))},
                    {"type", "dine_in"},
                    {"table_id", 3},
                    {"guest_count", 2},
                    {"notes", "window"},
                    {"items", Json::array({{{"product_id", 1}, {"qty", 2}, {"note", "no onion"}}})}};
    auto reply = send("POST", "/edge/v1/orders", body);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 201) << reply->body.toStdString();
    reply = send("POST", "/edge/v1/orders/" + uuidBytes(1) + "/queue");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->json()["state"], "queued");
    reply = send("POST", "/edge/v1/queue/drain");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << reply->body.toStdString();
    EXPECT_EQ(reply->json()["confirmed"], 1);

    reply = send("GET", "/edge/v1/orders/" + uuidBytes(1));
    ASSERT_TRUE(reply);
    expectSubset(reply->json(),
                 Json{{"state", "confirmed"},
                      {"cloud_order_id", 1},
                      {"reference_no", "E-1"},
                      {"server_total", {{"amount", 100}, {"currency", "SAR"}}},
                      {"priced", true},
                      {"server_confirmed", true},
                      {"editable", false},
                      {"outstanding", false}},
                 "after the drain");
    const Json& held = cloud::edgeOrdersHeld(cloud().state());
    ASSERT_TRUE(held.contains(toUtf8(uuid(1))));
    const Json& sent = held[toUtf8(uuid(1))]["request"];
    EXPECT_EQ(sent["table_id"], 3);
    EXPECT_EQ(sent["notes"], "window");
    EXPECT_EQ(sent["items"][0]["product_id"], 1);
}

// A confirmed claim on table 5, and the cloud's row for it.
struct ClaimCase {
    const char* name;
    Json rows;
    std::optional<CloudReply> reply;  // a scripted tables read instead of the rows
    // Whether the claim goes and the new order is created with 201; if not, the answer is 409 and
    // the claim stays.
    bool retired;
};

// A confirmed order goes on holding its table at the edge until the cloud shows the table free,
// which the edge asks when a new order wants it. Two of the nine cases retire it: a row for table
// 5 in branch 5 whose status is available or cleaning, with no order on it. A missing row, a table
// in use or a failed read keeps the claim, since giving it up in doubt could put two orders on one
// table.
TEST_F(EdgeOrderRoutesTest, AConfirmedClaimIsRetiredOnlyWhenTheCloudShowsTheTableFree)
{
    // Free as well, but for table 6: in the first case it stands before the right row, and alone
    // it must not free table 5.
    const Json other{{"id", 6}, {"branch_id", 5}, {"status", "available"}};
    const std::vector<ClaimCase> cases = {
        {"free", Json::array({other, {{"id", 5}, {"branch_id", 5}, {"status", "available"}}}), std::nullopt, true},
        {"free, status as an object", Json::array({{{"id", 5}, {"branch_id", 5}, {"status", {{"id", "cleaning"}}}}}),
         std::nullopt, true},
        {"occupied", Json::array({{{"id", 5}, {"branch_id", 5}, {"status", "occupied"}}}), std::nullopt, false},
        {"reserved as an object", Json::array({{{"id", 5}, {"branch_id", 5}, {"status", {{"id", "reserved"}}}}}),
         std::nullopt, false},
        {"an order on it", Json::array({{{"id", 5}, {"branch_id", 5}, {"status", "available"}, {"order", {{"id", 9}}}}}),
         std::nullopt, false},
        {"no row for it", Json::array({other}), std::nullopt, false},
        {"another branch's row", Json::array({{{"id", 5}, {"branch_id", 1}, {"status", "available"}}}), std::nullopt,
         false},
        {"cloud error", Json::array(), CloudReply::json(500, Json::object()), false},
        {"cloud down", Json::array(), CloudReply::dropped(), false},
    };
    for (const ClaimCase& c : cases) {
        // The order files must go before start(), which would load the last case's orders again.
        // After the first case that would be order 2 on table 5, and the new request with its uuid
        // would count as a repeat.
        store.reset();
        QDir(edgePath(QStringLiteral("orders"))).removeRecursively();
        freshCloud();
        start();
        seed(1, EdgeOrderSyncState::confirmed, 5);
        setCloudTables(c.rows);
        if (c.reply)
            cloud().scriptApi(QStringLiteral("GET"), QStringLiteral("tables"), *c.reply, -1);
        const auto reply = send("POST", "/edge/v1/orders", with(orderBody(5), "uuid", toUtf8(uuid(2))));
        ASSERT_TRUE(reply) << c.name;
        const auto tablesRead = cloud().requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/tables"));
        // Without this a 409 could come from the edge's own store alone, and the kept cases would
        // pass with the cloud not asked.
        ASSERT_FALSE(tablesRead.isEmpty()) << c.name;
        EXPECT_EQ(tablesRead.last().header("X-Tillora-Client"), QStringLiteral("edge"));
        EXPECT_EQ(tablesRead.last().queryValue(QStringLiteral("branch_id")), QStringLiteral("5"));
        // Checked on disk as well as in the store: a file left behind would bring the claim back
        // at the next start.
        const bool claimFile = edgeFile(QStringLiteral("orders/") + uuid(1) + QStringLiteral(".json")).has_value();
        if (c.retired) {
            EXPECT_EQ(reply->status, 201) << c.name << ": " << reply->body.toStdString();
            EXPECT_FALSE(claimFile) << c.name;
            EXPECT_FALSE(store->find(uuid(1))) << c.name;
            EXPECT_TRUE(log().contains(QStringLiteral("edge: retired stale table claim on 5 from ") + uuid(1))) << c.name;
        } else {
            EXPECT_EQ(reply->status, 409) << c.name << ": " << reply->body.toStdString();
            EXPECT_EQ(reply->json(),
                      (Json{{"error", "table_has_active_order"}, {"table_id", 5}, {"uuid", toUtf8(uuid(1))}}))
                << c.name;
            EXPECT_TRUE(claimFile) << c.name;
            EXPECT_FALSE(store->find(uuid(2))) << c.name;
        }
    }
}

// Twenty tablets, each on a connection of its own, post an order for table
// 5 at the same moment; every reply is read within the bound.
std::vector<test::RawReply> postAtOnce(quint16 port, const QString& pin, const QStringList& tokens)
{
    // The connections are made first, with their TLS handshakes, so that the second loop has
    // little left but the sends and the requests reach the edge close together.
    std::vector<std::unique_ptr<test::RawHttpClient>> tablets;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        auto client = std::make_unique<test::RawHttpClient>(port, /*tls=*/true);
        EXPECT_EQ(test::pinOf(client->peerCertificate()), pin);
        tablets.push_back(std::move(client));
    }
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // No uuid in the body, so each tablet asks for an order of its own; with a shared one the
        // rest would be repeats answered with 200.
        const QByteArray body = QByteArray::fromStdString(orderBody(5).dump());
        tablets[i]->send("POST /edge/v1/orders HTTP/1.1\r\nHost: edge\r\nAuthorization: Bearer " + tokens[i].toUtf8()
                         + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                         + "\r\n\r\n" + body);
    }
    std::vector<test::RawReply> replies;
    for (auto& tablet : tablets) {
        auto reply = tablet->readReply(std::chrono::seconds(30));
        EXPECT_TRUE(reply);
        if (reply)
            replies.push_back(std::move(*reply));
    }
    return replies;
}

// The one created, after checking every other reply names it.
QString theOneCreated(const std::vector<test::RawReply>& replies)
{
    // Two passes, since a refusal may stand before the creation in the list, and the created uuid
    // is needed to check the refusals.
    QString created;
    int refused = 0;
    for (const auto& reply : replies) {
        const Json body = parseJson(reply.body).value_or(Json());
        if (reply.status == 201) {
            EXPECT_TRUE(created.isEmpty()) << "a second order was created for the table";
            created = fromUtf8(body.value("uuid", std::string()));
        }
    }
    for (const auto& reply : replies) {
        if (reply.status == 201)
            continue;
        ++refused;
        EXPECT_EQ(reply.status, 409) << reply.body.toStdString();
        EXPECT_EQ(parseJson(reply.body).value_or(Json()),
                  (Json{{"error", "table_has_active_order"}, {"table_id", 5}, {"uuid", toUtf8(created)}}));
    }
    // With 20 replies, 19 must be refusals. This also fails when there was no creation, as 20 + 1
    // isn't 20.
    EXPECT_EQ(static_cast<std::size_t>(refused) + 1, replies.size());
    return created;
}

// Three rounds of twenty against the same table: no claim yet, a confirmed claim the cloud bears
// out, and a confirmed claim the cloud shows as stale. A gap between checking the table and saving
// the order, or between reading the cloud and retiring the claim, could let a second order
// through.
TEST_F(EdgeOrderRoutesTest, TwentyTabletsClaimingOneTableAtOnceCreateOneOrder)
{
    start();
    QStringList tokens;
    for (int i = 0; i < 20; ++i)
        tokens.append(pairTablet(QStringLiteral("Tablet %1").arg(i + 1)));
    // Doesn't stop the first round, which creates an order though this row says occupied: the row
    // decides whether an old claim goes, not whether a first one is made.
    setCloudTables(Json::array({{{"id", 5}, {"branch_id", 5}, {"status", "occupied"}}}));

    auto replies = postAtOnce(port, tls.pin, tokens);
    ASSERT_EQ(replies.size(), 20u);
    const QString first = theOneCreated(replies);
    ASSERT_FALSE(first.isEmpty());

    // Confirmed in the cloud, while the cloud's row shows the table in use:
    // the claim holds.
    auto pushed = send("POST", "/edge/v1/orders/" + first.toUtf8() + "/push");
    ASSERT_TRUE(pushed);
    ASSERT_EQ(pushed->json()["state"], "confirmed");
    replies = postAtOnce(port, tls.pin, tokens);
    ASSERT_EQ(replies.size(), 20u);
    for (const auto& reply : replies)
        EXPECT_EQ(reply.status, 409);
    EXPECT_TRUE(store->find(first));

    // The table shows free: the claim is retired once, and one new order holds it.
    setCloudTables(Json::array({{{"id", 5}, {"branch_id", 5}, {"status", "available"}}}));
    replies = postAtOnce(port, tls.pin, tokens);
    ASSERT_EQ(replies.size(), 20u);
    const QString second = theOneCreated(replies);
    EXPECT_NE(second, first);
    EXPECT_FALSE(store->find(first));
    EXPECT_EQ(logCount(QStringLiteral("edge: retired stale table claim on 5 from ") + first), 1);
    EXPECT_TRUE(healthAnswers());
}

// True means that the table counts as held, and that is the answer wherever no usable row for
// table 5 is found: a text body, null, an id given as text. A row that is found holds the table
// only if it says so, so one with no status, or with a null order, is free. Where data and tables
// are both there, data wins even when empty, so the free row under tables isn't seen.
TEST(EdgeCloudHoldsTable, ReadsTheRowsInEachFormTheCloudGives)
{
    const Json free{{"id", 5}, {"status", "available"}};
    const struct {
        const char* name;
        Json body;
        bool held;
    } cases[] = {
        {"rows under data", Json{{"data", Json::array({free})}}, false},
        {"rows under tables", Json{{"tables", Json::array({free})}}, false},
        {"data before tables", Json{{"data", Json::array()}, {"tables", Json::array({free})}}, true},
        {"a list", Json::array({free}), false},
        {"an id as a real", Json::array({{{"id", 5.0}, {"status", "available"}}}), false},
        {"an id as text is no row", Json::array({{{"id", "5"}, {"status", "available"}}}), true},
        {"the first row decides", Json::array({free, {{"id", 5}, {"status", "occupied"}}}), false},
        {"entries that are no objects", Json::array({5, "x", free}), false},
        {"no status", Json::array({{{"id", 5}}}), false},
        {"a null order", Json::array({{{"id", 5}, {"order", nullptr}}}), false},
        {"no rows", Json{{"data", "none"}}, true},
        {"a text body", "tables", true},
        {"null", nullptr, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edgeCloudHoldsTable(c.body, 5), c.held) << c.name;
}

}  // namespace
}  // namespace tillora
