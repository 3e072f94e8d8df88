#include <gtest/gtest.h>

#include "cloud/account_endpoints.h"
#include "cloud/edge_endpoints.h"
#include "cloud/order_endpoints.h"
#include "cloud/register_endpoints.h"
#include "cloud/register_viewer_endpoints.h"
#include "cloud/standin_cloud.h"
#include "edge/edge_staff_api.h"
#include "edge_server_fixture.h"

namespace tillora {
namespace {

using cloud::CloudReply;
using cloud::CloudRequest;
using cloud::StandinCloud;
namespace demo = cloud::demo;

// staffCall puts this in front of its path, so the paths in the tests are relative to it and an
// empty path asks for the bare prefix.
constexpr auto kStaffPrefix = "/edge/v1/staff";

// The public form of the seeded waiter, as both the sign-in and the me route must give it. It is
// compared as a whole, so a further key such as a token would fail the test, and the permissions
// must come in this order.
Json waiterUser()
{
    return Json{{"id", demo::kWaiterId},
                {"name", "Lina Waiter"},
                {"branch_id", 1},
                {"role_name", "waiter"},
                {"permissions", Json::array({"admin.tables.index", "admin.tables.update", "admin.orders.index",
                                             "admin.orders.update", "admin.payments.create"})}};
}

// The whole body of a refusal that carries a code and nothing else. Since replies are compared
// with it for equality, a message added by the edge would show up as a failure.
Json error(const char* code)
{
    return Json{{"error", code}};
}

// The body that goes with a 422 from the edge's own checks. The rule text is compared word for
// word, so rewording it in the edge means changing the cases here as well.
Json invalid(const char* field, const char* rule)
{
    return Json{{"error", "invalid"}, {"field", field}, {"rule", rule}};
}

// An edge in this process serving the staff API over TLS for Downtown
// (branch 1) of the demo restaurant, a paired tablet, and the stand-in with
// Downtown's waiters, tables and two dine-in orders.
class EdgeStaffApiTest : public test::EdgeServerTest {
protected:
    // Sets up only the cloud side. The edge is left to start(), because the tests need it with
    // different branch configs, and one test has to prepare files on disk before it runs.
    EdgeStaffApiTest()
    {
        EXPECT_TRUE(cloud.start());
        cloud::seedWaiters(cloud.state());
        auto& rows = cloud::viewer_state::viewer(cloud.state())["tables"];
        // Table 3 gets order A and table 4 order B below, while table 5 stays without an order.
        // The transfer case relies on that: moving from table 5 must be refused by the cloud and
        // not by the edge.
        for (int id : {3, 4, 5})
            rows.push_back(Json{{"id", id}, {"name", "T" + std::to_string(id)}, {"branch_id", 1}, {"status", "available"}});
        const Json lines = Json::array({{{"id", 1}, {"product_id", 1}, {"name", "Burger"}, {"qty", 2}, {"unit_price", 9.5}},
                                        {{"id", 2}, {"product_id", 2}, {"name", "Lemonade"}, {"qty", 1}, {"unit_price", 3}}});
        orderA = cloud::order_state::addOrder(
            cloud.state(), {{"type", "dine_in"}, {"table", {{"id", 3}, {"name", "T3"}}}, {"products", lines}})["id"];
        orderB = cloud::order_state::addOrder(
            cloud.state(), {{"type", "dine_in"}, {"table", {{"id", 4}, {"name", "T4"}}}, {"products", lines}})["id"];
        Json* a = cloud::order_state::find(cloud.state(), std::to_string(orderA.get<qint64>()));
        (*a)["payments"].push_back(Json{{"id", 41}, {"method", {{"id", "cash"}, {"name", "Cash"}}}, {"amount", 1}, {"is_voided", false}});
        cloud::order_state::derive(*a);
    }

    EdgeBranchConfig config(std::optional<qint64> registerId = std::nullopt, bool edgeToken = true) const
    {
        // The branch's own bearer token is one the stand-in accepts, so a call
        // sent with it by mistake would succeed.
        EdgeBranchConfig config{QString::fromLatin1(demo::kTenant), 1, QString::fromLatin1(demo::kCashierToken),
                                std::nullopt, registerId, cloud.apiBaseUrl()};
        // The edge credential is separate from the branch's bearer token: the till read goes with
        // the former, staff calls go with the waiter's token, and neither may stand in for the
        // other.
        if (edgeToken)
            config.edgeToken = QString::fromLatin1(cloud::kDemoEdgeToken);
        return config;
    }

    // Starts the edge, pairs the tablet and signs Lina in on it.
    void start(EdgeBranchConfig branch)
    {
        // The route gets the fixture's own store, so what it opens or ends shows up in
        // staff.sessions(). The edge has to be up before the tablet can pair, and signIn falls
        // back on the device token, so pairing has to come before it.
        EdgeRoutes routes;
        routes.staff = edgeStaffRoute(staff);
        startEdge(std::move(branch), routes);
        device = pairTablet();
        session = signIn(demo::kWaiterUsername, demo::kWaiterPassword);
        cloud.clearRequests();
    }
    void start() { start(config()); }

    // Returns the session the edge issued, or an empty string when no reply came or the reply
    // holds none. A status other than 200 is recorded as a failure but doesn't stop the caller. An
    // empty deviceToken means the tablet paired by start().
    QString signIn(const char* identifier, const char* password, const QString& deviceToken = {})
    {
        // No session header goes along: signing in is the one staff route that works without a
        // session.
        const auto reply = staffCall("POST", "/login", Json{{"identifier", identifier}, {"password", password}},
                                     std::nullopt, deviceToken);
        EXPECT_TRUE(reply && reply->status == 200) << (reply ? reply->body.toStdString() : "no reply");
        return reply ? fromUtf8(reply->json().value("session", std::string())) : QString();
    }

    // Sends one request from the tablet, with the device token and, if given, the staff session as
    // two separate headers. A staffSession of nothing leaves the header out altogether, which
    // isn't the same as sending it empty. The result is nothing when no reply came, so callers
    // check it before they read the status.
    std::optional<test::TabletClient::Reply> staffCall(const QByteArray& method, const QByteArray& path,
                                                       const QByteArray& body, std::optional<QString> staffSession,
                                                       const QString& deviceToken = {})
    {
        QList<HttpHeaders::Entry> headers;
        if (staffSession)
            headers.append({"X-Staff-Session", staffSession->toUtf8()});
        // The same TLS client speaks for either tablet; what tells them apart is the device token.
        // Passing one tablet's token with the other's session is how the otherDevice cases are
        // made.
        return tablet->request(method, kStaffPrefix + path, deviceToken.isEmpty() ? device : deviceToken, body, headers);
    }
    // Dumps the JSON and hands it to the overload above. The choice of argument matters:
    // QByteArray() sends an empty body, whereas Json::object() sends the two characters {}.
    std::optional<test::TabletClient::Reply> staffCall(const QByteArray& method, const QByteArray& path,
                                                       const Json& body, std::optional<QString> staffSession,
                                                       const QString& deviceToken = {})
    {
        return staffCall(method, path, QByteArray::fromStdString(body.dump()), staffSession, deviceToken);
    }

    // The requests the stand-in got from the staff API, the till reads aside.
    QList<CloudRequest> staffRequests() const
    {
        // Till reads are left out because the edge makes them for itself before certain staff
        // calls. A payment thus yields one request here and one in tillReads(), and the two can be
        // checked separately.
        QList<CloudRequest> sent;
        for (const CloudRequest& request : cloud.requests()) {
            if (request.path != QStringLiteral("/api/v1/edge/sessions"))
                sent.append(request);
        }
        return sent;
    }
    // Counts the reads of the cash sessions since the last clearRequests(), so a test that expects
    // a number must clear at the right moment.
    qsizetype tillReads() const
    {
        return cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/edge/sessions")).size();
    }

    // Builds the path on the edge, not the one in the cloud: an id of 12 with "/cancel" gives
    // /orders/12/cancel. The id must hold an integer, as get throws on other types.
    QByteArray orderPath(const Json& id, const char* rest = "") const
    {
        return "/orders/" + QByteArray::number(id.get<qint64>()) + rest;
    }

    StandinCloud cloud;
    // The tests look into this store after a call to tell a session that was really ended from one
    // that was merely refused.
    EdgeStaffStore staff;
    // On table 3, with payment 41 on it. The line, payment and refund cases work on this order.
    Json orderA;
    // On table 4, without a payment. It is kept for the cancel cases, so that cancelling doesn't
    // disturb what is done to order A.
    Json orderB;
    // The device token of the tablet paired last by start(), used wherever a call names no other.
    QString device;
    // The waiter's session on that tablet. It goes stale once the tablet signs in again or signs
    // out, or once the cloud refuses its token.
    QString session;
};

// Which session a case sends: no header, the tablet's own, one that is live but belongs to the
// other tablet, or a fresh token that was never stored. The last three look alike to a client, and
// only the first of them may be let through.
enum class Session { none, live, otherDevice, unknown };

struct Forwarded {
    const char* method;
    QByteArray path;  // under /api/v1, without the query
    // Compared as text, so key order and number form count. In the transfer case
    // {"target_table_id":"4","x":1} must arrive as {"target_table_id":4}: the text became a number
    // and the unknown key was dropped. The pointer isn't owned, so the text has to outlive the
    // case.
    std::optional<const char*> body;  // as sent, keys in order; nothing: none
    // True for the calls that need the open till's register or session. When false, the test
    // insists that the till was not read.
    bool readsTill = false;  // the open till was read first
};

// One call and all that must follow from it, filled in by position, so a new field belongs at the
// end with a default or every row has to change.
struct StaffCase {
    const char* name;
    QByteArray method;
    QByteArray path;  // under /edge/v1/staff
    // Sent as dumped JSON when set. When it is nothing, raw goes out as it stands, which allows a
    // body that isn't JSON or no body at all.
    std::optional<Json> body;
    QByteArray raw;  // the body when `body` is nothing
    // Sent with the first tablet's device token in every case, also for otherDevice.
    Session session;
    int status;
    std::optional<Json> expected;  // the whole reply body
    // Decides which half of the checks applies: with nothing here, not even a till read may reach
    // the cloud.
    std::optional<Forwarded> forwarded;  // nothing: the edge answers alone
    std::vector<const char*> absent = {};  // keys the reply must not hold
};

// Runs the whole route table against one edge. The early cases must be settled by the edge itself,
// and the ones with a Forwarded must arrive at the cloud in exactly the given shape.
TEST_F(EdgeStaffApiTest, EachStaffRequestIsCheckedAndPassedOnAsTheRouteTableSays)
{
    start();
    // The same waiter signs in on a second tablet, which leaves the first tablet's session alive,
    // since a session belongs to a device. That gives the otherDevice case a session that is real
    // but sent from the wrong tablet.
    const QString otherDevice = pairTablet(QStringLiteral("Other tablet"));
    const QString otherSession = signIn(demo::kWaiterUsername, demo::kWaiterPassword, otherDevice);
    // The second sign-in went to the cloud too and must not be taken for a request of the first
    // case.
    cloud.clearRequests();

    const Json notFound = error("not_found");
    const Json sessionInvalid = error("staff_session_invalid");
    // The paths as the tablet writes them, with a leading slash.
    const QByteArray a = orderPath(orderA);
    const QByteArray b = orderPath(orderB);
    // The same orders as the cloud knows them. These have no leading slash because the check puts
    // /api/v1/ in front.
    const QByteArray cloudA = "orders/" + QByteArray::number(orderA.get<qint64>());
    const QByteArray cloudB = "orders/" + QByteArray::number(orderB.get<qint64>());
    // The two sides of the limit: a note of 500 characters is passed on, one of 501 is refused by
    // the edge before the cloud hears of it.
    const std::string note500(500, 'n');
    const std::string note501(501, 'n');
    // A tender that is right in itself. The cases put it first to show that a later tender is
    // checked too, or use it so that the missing payment mode is the only thing wrong.
    const Json tender{{"method", "cash"}, {"amount", 2}};
    // Kept in a named string because the case stores only a pointer to the text. A temporary would
    // be gone by the time the loop compares it.
    const std::string complimentaryBody = R"({"reason_id":5,"note":")" + note500 + R"("})";

    const std::vector<StaffCase> cases = {
        // Dispatch.
        {"the bare prefix", "GET", "", std::nullopt, {}, Session::none, 404, notFound, std::nullopt},
        {"the prefix with a slash", "GET", "/", std::nullopt, {}, Session::none, 404, notFound, std::nullopt},
        {"only slashes", "POST", "///", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"sign-in by GET, no session", "GET", "/login", std::nullopt, {}, Session::none, 401, sessionInvalid, std::nullopt},
        {"sign-in by GET", "GET", "/login", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"below sign-in, no session", "POST", "/login/extra", Json::object(), {}, Session::none, 401, sessionInvalid,
         std::nullopt},
        {"below sign-in", "POST", "/login/extra", Json::object(), {}, Session::live, 404, notFound, std::nullopt},
        {"me through doubled and trailing slashes", "GET", "//me/", std::nullopt, {}, Session::live, 200, std::nullopt,
         std::nullopt},
        {"me by POST", "POST", "/me", Json::object(), {}, Session::live, 404, notFound, std::nullopt},
        {"me without a session", "GET", "/me", std::nullopt, {}, Session::none, 401, sessionInvalid, std::nullopt},
        {"me with another tablet's session", "GET", "/me", std::nullopt, {}, Session::otherDevice, 401, sessionInvalid,
         std::nullopt},
        {"me with a session never issued", "GET", "/me", std::nullopt, {}, Session::unknown, 401, sessionInvalid,
         std::nullopt},
        {"sign-out without a session", "POST", "/logout", Json::object(), {}, Session::none, 401, sessionInvalid,
         std::nullopt},
        {"an unknown path, no session", "GET", "/menu", std::nullopt, {}, Session::none, 401, sessionInvalid, std::nullopt},
        {"an unknown path", "GET", "/menu", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"a table route without a session", "GET", "/tables", std::nullopt, {}, Session::none, 401, sessionInvalid,
         std::nullopt},
        // Table paths.
        {"tables by DELETE", "DELETE", "/tables", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"a table id of letters", "GET", "/tables/abc", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"table 0", "GET", "/tables/0", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"a negative table", "GET", "/tables/-3", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"a table with a fraction", "GET", "/tables/2.5", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"a table written as a real", "GET", "/tables/3.0", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"a table with a sign", "GET", "/tables/+3", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"an escaped slash in the id", "GET", "/tables/3%2F4", std::nullopt, {}, Session::live, 404, notFound,
         std::nullopt},
        {"a table by POST", "POST", "/tables/3", Json::object(), {}, Session::live, 404, notFound, std::nullopt},
        {"transfer by GET", "GET", "/tables/3/transfer", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"an unknown table action", "POST", "/tables/3/clean", Json::object(), {}, Session::live, 404, notFound,
         std::nullopt},
        {"four table segments", "GET", "/tables/3/merge-meta/x", std::nullopt, {}, Session::live, 404, notFound,
         std::nullopt},
        {"make-available by PATCH", "PATCH", "/tables/3/make-available", Json::object(), {}, Session::live, 404, notFound,
         std::nullopt},
        // Table bodies.
        {"transfer without a target", "POST", "/tables/3/transfer", Json::object(), {}, Session::live, 422,
         invalid("target_table_id", "must be a table id"), std::nullopt},
        {"transfer to table 0", "POST", "/tables/3/transfer", Json{{"target_table_id", 0}}, {}, Session::live, 422,
         invalid("target_table_id", "must be a table id"), std::nullopt},
        {"transfer to 4.0", "POST", "/tables/3/transfer", Json{{"target_table_id", 4.0}}, {}, Session::live, 422,
         invalid("target_table_id", "must be a table id"), std::nullopt},
        {"transfer to a text", "POST", "/tables/3/transfer", Json{{"target_table_id", "four"}}, {}, Session::live, 422,
         invalid("target_table_id", "must be a table id"), std::nullopt},
        {"transfer with a body that is a list", "POST", "/tables/3/transfer", Json::array({{{"target_table_id", 4}}}), {},
         Session::live, 422, invalid("target_table_id", "must be a table id"), std::nullopt},
        {"transfer with a body that isn't JSON", "POST", "/tables/3/transfer", std::nullopt, "target_table_id=4",
         Session::live, 422, invalid("target_table_id", "must be a table id"), std::nullopt},
        {"a waiter left out", "POST", "/tables/3/assign-waiter", Json::object(), {}, Session::live, 422,
         invalid("waiter_id", "must be present (null to unassign)"), std::nullopt},
        {"waiter 0", "POST", "/tables/3/assign-waiter", Json{{"waiter_id", 0}}, {}, Session::live, 422,
         invalid("waiter_id", "must be a user id or null"), std::nullopt},
        {"a waiter as true", "POST", "/tables/3/assign-waiter", Json{{"waiter_id", true}}, {}, Session::live, 422,
         invalid("waiter_id", "must be a user id or null"), std::nullopt},
        {"merge with no tables", "POST", "/tables/3/merge", Json{{"table_ids", Json::array()}, {"type", "join"}}, {},
         Session::live, 422, invalid("table_ids", "must be a non-empty list of table ids"), std::nullopt},
        {"merge with table 0", "POST", "/tables/3/merge", Json{{"table_ids", {4, 0}}, {"type", "join"}}, {},
         Session::live, 422, invalid("table_ids", "must be a non-empty list of table ids"), std::nullopt},
        {"merge with tables as text", "POST", "/tables/3/merge", Json{{"table_ids", "4,5"}, {"type", "join"}}, {},
         Session::live, 422, invalid("table_ids", "must be a non-empty list of table ids"), std::nullopt},
        {"merge without a type", "POST", "/tables/3/merge", Json{{"table_ids", {4}}}, {}, Session::live, 422,
         invalid("type", "must be a merge type"), std::nullopt},
        {"merge with an empty type", "POST", "/tables/3/merge", Json{{"table_ids", {4}}, {"type", ""}}, {}, Session::live,
         422, invalid("type", "must be a merge type"), std::nullopt},
        // Merge paths.
        {"split of merge letters", "POST", "/merges/abc/split", Json::object(), {}, Session::live, 404, notFound,
         std::nullopt},
        {"split by GET", "GET", "/merges/2/split", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"a merge alone", "POST", "/merges/2", Json::object(), {}, Session::live, 404, notFound, std::nullopt},
        // Order paths.
        {"the orders prefix", "GET", "/orders", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"an order id of letters", "GET", "/orders/abc", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"order 0", "GET", "/orders/0", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"the active list by POST", "POST", "/orders/active", Json::object(), {}, Session::live, 404, notFound,
         std::nullopt},
        {"complimentary meta by POST", "POST", "/orders/complimentary/meta", Json::object(), {}, Session::live, 404,
         notFound, std::nullopt},
        {"an order by PUT", "PUT", a, Json::object(), {}, Session::live, 404, notFound, std::nullopt},
        {"an unknown order action", "POST", a + "/reopen", Json::object(), {}, Session::live, 404, notFound, std::nullopt},
        {"mark-served by PATCH", "PATCH", a + "/mark-served", Json::object(), {}, Session::live, 404, notFound,
         std::nullopt},
        {"a print kind not offered", "GET", a + "/print/label", std::nullopt, {}, Session::live, 404, notFound,
         std::nullopt},
        {"print without a kind", "GET", a + "/print", std::nullopt, {}, Session::live, 404, notFound, std::nullopt},
        {"a line of letters", "POST", a + "/lines/x/action", Json{{"operation", "remove"}}, {}, Session::live, 404,
         notFound, std::nullopt},
        {"an unknown line action", "POST", a + "/lines/1/split", Json::object(), {}, Session::live, 404, notFound,
         std::nullopt},
        {"serve by POST", "POST", a + "/lines/1/serve", Json::object(), {}, Session::live, 404, notFound, std::nullopt},
        {"serve of line 0", "PATCH", a + "/lines/0/serve", Json::object(), {}, Session::live, 404, notFound, std::nullopt},
        {"a void of payment letters", "POST", a + "/payments/abc/void", Json::object(), {}, Session::live, 404, notFound,
         std::nullopt},
        {"a void by PATCH", "PATCH", a + "/payments/41/void", Json::object(), {}, Session::live, 404, notFound,
         std::nullopt},
        {"six order segments", "POST", a + "/lines/1/action/now", Json::object(), {}, Session::live, 404, notFound,
         std::nullopt},
        // Order bodies.
        {"a line operation not offered", "POST", a + "/lines/1/action", Json{{"operation", "void"}}, {}, Session::live, 422,
         invalid("operation", "must be remove, cancel or refund"), std::nullopt},
        {"a line action without operation", "POST", a + "/lines/1/action", Json::object(), {}, Session::live, 422,
         invalid("operation", "must be remove, cancel or refund"), std::nullopt},
        {"a line quantity of 0", "POST", a + "/lines/1/action", Json{{"operation", "remove"}, {"quantity", 0}}, {},
         Session::live, 422, invalid("quantity", "must be a positive integer"), std::nullopt},
        {"a line quantity of 1.5", "POST", a + "/lines/1/action", Json{{"operation", "remove"}, {"quantity", 1.5}}, {},
         Session::live, 422, invalid("quantity", "must be a positive integer"), std::nullopt},
        {"complimentary without a reason", "POST", a + "/lines/2/complimentary", Json::object(), {}, Session::live, 422,
         invalid("reason_id", "must be a positive integer"), std::nullopt},
        {"complimentary with a 501-character note", "POST", a + "/lines/2/complimentary",
         Json{{"reason_id", 5}, {"note", note501}}, {}, Session::live, 422,
         invalid("note", "must be text of at most 500 characters"), std::nullopt},
        {"complimentary with a number as note", "POST", a + "/lines/2/complimentary", Json{{"reason_id", 5}, {"note", 5}},
         {}, Session::live, 422, invalid("note", "must be text of at most 500 characters"), std::nullopt},
        {"a payment without tenders", "POST", a + "/payments", Json{{"payment_mode", "full"}}, {}, Session::live, 422,
         invalid("payments", "must be a non-empty list of tenders"), std::nullopt},
        {"a payment with an empty list", "POST", a + "/payments", Json{{"payments", Json::array()}, {"payment_mode", "full"}},
         {}, Session::live, 422, invalid("payments", "must be a non-empty list of tenders"), std::nullopt},
        {"a payment body that isn't JSON", "POST", a + "/payments", std::nullopt, "payments", Session::live, 422,
         invalid("payments", "must be a non-empty list of tenders"), std::nullopt},
        {"a tender that is a number", "POST", a + "/payments", Json{{"payments", {5}}, {"payment_mode", "full"}}, {},
         Session::live, 422, invalid("payments", "each tender must be an object"), std::nullopt},
        {"a tender without method", "POST", a + "/payments", Json{{"payments", {{{"amount", 5}}}}, {"payment_mode", "full"}},
         {}, Session::live, 422, invalid("payments.method", "must be a payment method"), std::nullopt},
        {"a second tender of 0", "POST", a + "/payments",
         Json{{"payments", {tender, {{"method", "cash"}, {"amount", 0}}}}, {"payment_mode", "full"}}, {}, Session::live,
         422, invalid("payments.amount", "must be positive"), std::nullopt},
        {"an amount as text", "POST", a + "/payments",
         Json{{"payments", {{{"method", "cash"}, {"amount", "5"}}}}, {"payment_mode", "full"}}, {}, Session::live, 422,
         invalid("payments.amount", "must be positive"), std::nullopt},
        {"no payment mode reads no till", "POST", a + "/payments", Json{{"payments", {tender}}}, {}, Session::live, 422,
         invalid("payment_mode", "must be a payment mode"), std::nullopt},
        {"a cancel without reason", "POST", b + "/cancel", Json{{"register_id", 1}}, {}, Session::live, 422,
         invalid("reason_id", "must be a reason id"), std::nullopt},
        {"a refund with reason 0", "POST", a + "/refund", Json{{"reason_id", 0}}, {}, Session::live, 422,
         invalid("reason_id", "must be a reason id"), std::nullopt},

        // Passed on: tables.
        {"the table plan", "GET", "/tables", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", "tables/viewer", std::nullopt}},
        {"a table", "GET", "/tables/3", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", "tables/viewer/3", std::nullopt}},
        {"an escaped table id", "GET", "/tables/%33", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", "tables/viewer/3", std::nullopt}},
        {"a table the cloud doesn't know", "GET", "/tables/77", std::nullopt, {}, Session::live, 404,
         Json{{"message", "Table not found."}}, Forwarded{"GET", "tables/viewer/77", std::nullopt}},
        {"reserve", "POST", "/tables/5/reserve", Json::object(), {}, Session::live, 200, std::nullopt,
         Forwarded{"PATCH", "tables/viewer/5/reserve", std::nullopt}},
        {"make available", "POST", "/tables/5/make-available", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"PATCH", "tables/viewer/5/make-available", std::nullopt}},
        {"merge meta", "GET", "/tables/3/merge-meta", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", "tables/viewer/3/merge/meta", std::nullopt}},
        {"unassign the waiter", "POST", "/tables/3/assign-waiter", Json{{"waiter_id", nullptr}}, {}, Session::live, 200,
         std::nullopt, Forwarded{"PATCH", "tables/viewer/3/assign-waiter", R"({"waiter_id":null})"}},
        {"assign waiter \"7\"", "POST", "/tables/3/assign-waiter", Json{{"waiter_id", "7"}}, {}, Session::live, 200,
         std::nullopt, Forwarded{"PATCH", "tables/viewer/3/assign-waiter", R"({"waiter_id":7})"}},
        {"a transfer the cloud refuses", "POST", "/tables/5/transfer", Json{{"target_table_id", "4"}, {"x", 1}}, {},
         Session::live, 422, Json{{"message", "The table has no order to move."}},
         Forwarded{"POST", "tables/viewer/5/transfer", R"({"target_table_id":4})"}},
        {"merge", "POST", "/tables/3/merge", Json{{"table_ids", {4, "5"}}, {"type", "join"}}, {}, Session::live, 201,
         std::nullopt,
         Forwarded{"POST", "tables/viewer/3/merge",
                   R"({"branch_id":1,"table_ids":[4,5],"type":"join","register_id":1,"session_id":1})", true}},
        {"split", "POST", "/merges/1/split", std::nullopt, {}, Session::live, 200,
         Json{{"message", "Tables split."}}, Forwarded{"POST", "tables/viewer/1/split", std::nullopt}},
        // Passed on: orders.
        {"the active orders", "GET", "/orders/active", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", "orders/active", std::nullopt}},
        {"complimentary meta", "GET", "/orders/complimentary/meta", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", "orders/complimentary/meta", std::nullopt}},
        {"an order", "GET", a, std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", cloudA + "/show", std::nullopt}},
        {"an order the cloud doesn't know", "GET", "/orders/999", std::nullopt, {}, Session::live, 404,
         Json{{"message", "Order not found."}}, Forwarded{"GET", "orders/999/show", std::nullopt}},
        {"status meta", "GET", a + "/status-meta", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", cloudA + "/update-status/meta", std::nullopt}},
        {"a print preview", "GET", a + "/print/tax_invoice", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", cloudA + "/print/tax_invoice/preview", std::nullopt}},
        {"payment details", "GET", a + "/payment-meta", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", cloudA + "/payments/meta", std::nullopt, true}, {"session_id", "message"}},
        {"print options", "GET", a + "/print-meta", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"GET", cloudA + "/print", std::nullopt}, {"agent", "registers", "branches", "message"}},
        {"a payment", "POST", a + "/payments",
         Json{{"payments",
               {{{"method", 5}, {"amount", 2}, {"note", "x"}, {"gift_card_code", "G-1"}, {"transaction_id", 7}}}},
              {"payment_mode", "partial"},
              {"change_return", "1"},
              {"customer_given_amount", 3}},
         {}, Session::live, 201, std::nullopt,
         Forwarded{"POST", cloudA + "/payments",
                   R"({"payments":[{"method":"5","amount":2,"gift_card_code":"G-1"}],"payment_mode":"partial",)"
                   R"("register_id":1,"session_id":1,"with_print":false,"customer_given_amount":3})", true}},
        {"a void with a reason that isn't text", "POST", a + "/payments/41/void", Json{{"reason", 5}}, {}, Session::live,
         200, std::nullopt, Forwarded{"PATCH", cloudA + "/payments/41/void", "{}"}},
        {"a void the cloud refuses", "POST", a + "/payments/41/void", Json{{"reason", "Wrong card"}}, {}, Session::live,
         422, Json{{"message", "The payment is already voided."}},
         Forwarded{"PATCH", cloudA + "/payments/41/void", R"({"reason":"Wrong card"})"}},
        {"next status", "POST", a + "/next-status", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"PATCH", cloudA + "/move-to-next-status", std::nullopt}},
        {"mark served", "POST", a + "/mark-served", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"PATCH", cloudA + "/mark-served", std::nullopt}},
        {"remove a whole line", "POST", a + "/lines/1/action", Json{{"operation", "remove"}}, {}, Session::live, 200,
         std::nullopt, Forwarded{"POST", cloudA + "/lines/1/action", R"({"operation":"remove"})"}},
        {"refund \"2\" of a line of one", "POST", a + "/lines/2/action", Json{{"operation", "refund"}, {"quantity", "2"}},
         {}, Session::live, 422, std::nullopt,
         Forwarded{"POST", cloudA + "/lines/2/action", R"({"operation":"refund","quantity":2})"}},
        {"serve a line", "PATCH", a + "/lines/2/serve", std::nullopt, {}, Session::live, 200, std::nullopt,
         Forwarded{"PATCH", cloudA + "/lines/2/serve", std::nullopt}},
        {"complimentary the waiter may not give", "POST", a + "/lines/2/complimentary",
         Json{{"reason_id", 5}, {"note", note500}}, {}, Session::live, 403,
         Json{{"message", "This action is unauthorized."}},
         Forwarded{"POST", cloudA + "/lines/2/complimentary", complimentaryBody.c_str()}},
        {"a refund naming its register reads no till", "POST", a + "/refund", Json{{"reason_id", 3}, {"register_id", 2}},
         {}, Session::live, 422, std::nullopt,
         Forwarded{"POST", cloudA + "/refund", R"({"reason_id":3,"register_id":2})"}},
        {"a cancel on the open till", "POST", b + "/cancel", Json{{"reason_id", "3"}, {"note", "Left early"}}, {},
         Session::live, 200, std::nullopt,
         Forwarded{"POST", cloudB + "/cancel", R"({"reason_id":3,"register_id":1,"note":"Left early"})", true}},
    };

    const QString waiterBearer = QStringLiteral("Bearer ") + QString::fromLatin1(demo::kWaiterToken);
    // The trace names the case in a failure message. An ASSERT inside the loop ends the whole
    // test, so the cases after it don't run.
    for (const StaffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below speak of this case alone, so whatever the case before it sent has to go
        // first.
        cloud.clearRequests();
        // Stays nothing for Session::none, and staffCall then sends no session header at all.
        std::optional<QString> header;
        switch (c.session) {
        case Session::none:
            break;
        case Session::live:
            header = session;
            break;
        case Session::otherDevice:
            header = otherSession;
            break;
        case Session::unknown:
            // Minted like a real token but never given to the store, so it is refused for being
            // unknown and not for its form.
            header = EdgeDeviceStore::mintToken();
            break;
        }
        const QByteArray body = c.body ? QByteArray::fromStdString(c.body->dump()) : c.raw;
        const auto reply = staffCall(c.method, c.path, body, header);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status) << reply->body.toStdString();
        // Equality covers the whole body, so an extra key from the edge fails here as much as a
        // missing one.
        if (c.expected)
            EXPECT_EQ(reply->json(), *c.expected);
        // For reshaped replies, which the case doesn't spell out in full: the named keys must have
        // been taken out on the way to the tablet.
        for (const char* key : c.absent)
            EXPECT_FALSE(reply->json().contains(key)) << key << " in " << reply->body.toStdString();
        const auto sent = staffRequests();
        if (!c.forwarded) {
            // Looks at all requests, till reads included, because a call refused for its form must
            // not cost a read of the till either. The message may call first() on the list because
            // gtest evaluates it only when the check fails, and then the list isn't empty.
            EXPECT_TRUE(cloud.requests().isEmpty()) << "sent " << cloud.requests().first().path.toStdString();
            // Shows that the odd path or body did no lasting harm: the edge still answers after
            // it.
            EXPECT_TRUE(healthAnswers());
            continue;
        }
        // Fatal, since the lines below read sent[0]. It also catches a call that was passed on
        // twice.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].method, QString::fromLatin1(c.forwarded->method));
        // An escaped id is resolved before it is passed on: /tables/%33 must arrive as
        // tables/viewer/3.
        EXPECT_EQ(sent[0].path, QStringLiteral("/api/v1/") + QString::fromUtf8(c.forwarded->path));
        // Compared byte for byte rather than as JSON, so that key order and the difference between
        // 5 and "5" count. Where the case names no body the request must be empty, even if the
        // tablet sent {}.
        if (c.forwarded->body)
            EXPECT_EQ(sent[0].body.toStdString(), *c.forwarded->body);
        else
            EXPECT_TRUE(sent[0].body.isEmpty()) << sent[0].body.toStdString();
        EXPECT_EQ(sent[0].header("Authorization"), waiterBearer);
        // The edge credential belongs to the edge's own reads and must not travel with a call made
        // in the waiter's name.
        EXPECT_EQ(sent[0].header("X-Edge-Token"), std::nullopt);
        // Exactly one read where the till is needed and none elsewhere. A refund that names its
        // register, for one, has no use for the read.
        EXPECT_EQ(tillReads(), c.forwarded->readsTill ? 1 : 0);
        for (const CloudRequest& read : cloud.requests()) {
            if (read.path == QStringLiteral("/api/v1/edge/sessions"))
                EXPECT_EQ(read.header("Authorization"), std::nullopt) << "the till read goes with the edge credential";
        }
    }
    // The me route answers the session's public form.
    const auto me = staffCall("GET", "/me", QByteArray(), session);
    // Asked after all the cases, so it also shows that the session lived through them, including
    // the 403 and 422 replies from the cloud.
    ASSERT_TRUE(me);
    EXPECT_EQ(me->json()["user"], waiterUser());
    EXPECT_TRUE(me->json().contains("created_at"));
    // The user and the time and nothing more, so neither the session nor the cloud token comes
    // back in this reply.
    EXPECT_EQ(me->json().size(), 2u);
}

// Looks closely at the two replies the edge rewrites, payment details and print options, and sets
// them against one that is only unwrapped and one refusal that must stay untouched.
TEST_F(EdgeStaffApiTest, RepliesAreReshapedOnlyWhereTheRouteSaysSo)
{
    start();
    // Payment details name the till the payment goes to, never its cash session.
    const auto details = staffCall("GET", orderPath(orderA, "/payment-meta"), QByteArray(), session);
    ASSERT_TRUE(details);
    // Equality with the whole object is what keeps the cash session out: a session_id inside the
    // till would fail here.
    EXPECT_EQ(details->json()["till"], (Json{{"register_id", 1}, {"register_name", "Front Counter"}}));
    EXPECT_TRUE(details->json()["payment_methods"].is_array());
    // Print options without the cloud's print agent and the branch's tills.
    const auto print = staffCall("GET", orderPath(orderA, "/print-meta"), QByteArray(), session);
    ASSERT_TRUE(print);
    // The full list of what a tablet may see, so a key the cloud adds to its print options doesn't
    // slip through unnoticed.
    EXPECT_EQ(print->json(), (Json{{"order_id", orderA}, {"kinds", {"invoice", "receipt", "tax_invoice", "kitchen", "bill"}},
                                   {"default_kind", "receipt"}}));
    // Every other reply is the cloud's body with its message: here {"body": …} unwrapped.
    const auto preview = staffCall("GET", orderPath(orderA, "/print/kitchen"), QByteArray(), session);
    ASSERT_TRUE(preview);
    // These keys sit under "body" in the cloud's reply and at the top level here.
    EXPECT_EQ(preview->json()["kind"], "kitchen");
    EXPECT_EQ(preview->json()["content_type"], "image/png");
    EXPECT_FALSE(preview->json().contains("body"));
    // The cloud's refusal of the print options is handed on as it came.
    cloud.scriptApi(QStringLiteral("GET"), QString::fromLatin1("orders/" + QByteArray::number(orderA.get<qint64>()) + "/print"),
                    CloudReply::json(403, Json{{"message", "No print rights."}, {"agent", "x"}}));
    const auto refused = staffCall("GET", orderPath(orderA, "/print-meta"), QByteArray(), session);
    ASSERT_TRUE(refused);
    // Reshaping applies to a successful reply only. The refusal keeps its status and even its
    // "agent" key, which would have been removed from a 200.
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(refused->json(), (Json{{"message", "No print rights."}, {"agent", "x"}}));
}

// One sign-in that must not leave a session behind, with what the edge answers and what the cloud
// was asked meanwhile.
struct SignInCase {
    const char* name;
    std::optional<Json> body;
    // Sent as it is when body is nothing, for bodies that are empty or not JSON.
    QByteArray raw;
    std::optional<CloudReply> script;
    // How many sign-ins the scripted answer serves. A dropped connection is scripted twice, so
    // that a second attempt would find the cloud away as well.
    int times = 1;
    int status = 0;
    // Always compared in full, unlike the expected body of a StaffCase.
    Json expected;
    bool sent = true;  // the cloud was asked
    // The cloud token that has to be signed out again, for a sign-in the cloud accepted and the
    // edge then turned down.
    std::optional<const char*> signedOutToken = std::nullopt;
};

// First the sign-ins that fail, none of which may open a session, then the ones that succeed and
// replace each other on the tablet, and last what was written to the log and to disk.
TEST_F(EdgeStaffApiTest, SignInAnswersWhatTheCloudSaidAndKeepsOnlyAccountsOfThisBranch)
{
    start();
    // Ends the session from start(), so that an empty store can be the condition after each
    // failing case.
    ASSERT_TRUE(staffCall("POST", "/logout", Json::object(), session));
    ASSERT_TRUE(staff.sessions().isEmpty());
    // The password is taken as JSON so that a case can pass a number.
    const auto login = [](const char* identifier, Json password) {
        return Json{{"identifier", identifier}, {"password", std::move(password)}};
    };
    const Json wrong = Json{{"error", "invalid_credentials"}, {"message", "These credentials do not match our records."}};
    const Json format = error("invalid_credentials_format");
    // The first six are turned away by form and never reach the cloud. After that the edge
    // translates: a 401 or 422 becomes 401, while 403, 429 and 500 keep their status, and the
    // cloud's message goes along if there is one. A 200 without a usable token or user id gives
    // 502, and a waiter of another branch gives 409 with the edge's own branch. Refused passwords
    // can add up on the tablet across the rows, so their number must stay below
    // EdgeSignInLimit::kFreeRefusals or a later row would get 429 from the edge.
    const std::vector<SignInCase> cases{
        {"no body", std::nullopt, {}, std::nullopt, 1, 422, format, false},
        {"a body that isn't JSON", std::nullopt, "identifier=lina&password=x", std::nullopt, 1, 422, format, false},
        {"a body that is a list", Json::array({"lina", "lina-pass"}), {}, std::nullopt, 1, 422, format, false},
        {"a blank identifier", login("  ", "lina-pass"), {}, std::nullopt, 1, 422, format, false},
        {"no password", Json{{"identifier", "lina"}}, {}, std::nullopt, 1, 422, format, false},
        {"an empty password", login("lina", ""), {}, std::nullopt, 1, 422, format, false},
        {"a password of spaces is sent as it is", login("lina", "   "), {}, std::nullopt, 1, 401, wrong},
        {"a password that is a number", login("lina", 1234), {}, std::nullopt, 1, 401, wrong},
        {"a wrong password", login("lina", "nope"), {}, std::nullopt, 1, 401, wrong},
        {"the cloud's 422", login("lina", "x"), {},
         CloudReply::json(422, Json{{"message", "The identifier must be an email."}, {"errors", Json::object()}}), 1, 401,
         Json{{"error", "invalid_credentials"}, {"message", "The identifier must be an email."}}},
        {"the cloud's 403", login("lina", "x"), {}, CloudReply::json(403, Json{{"message", "Account disabled."}}), 1, 403,
         Json{{"error", "invalid_credentials"}, {"message", "Account disabled."}}},
        {"the cloud's 429 without a message", login("lina", "x"), {}, CloudReply::json(429, Json::object()), 1, 429,
         error("invalid_credentials")},
        {"the cloud's error page", login("lina", "x"), {}, CloudReply::text(500, "<html>oops</html>", "text/html"), 1, 500,
         error("invalid_credentials")},
        {"no token", login("lina", "x"), {}, CloudReply::json(200, Json{{"body", {{"user", {{"id", 11}, {"name", "L"}}}}}}),
         1, 502, error("unexpected_login_response")},
        {"an empty token", login("lina", "x"), {},
         CloudReply::json(200, Json{{"body", {{"token", ""}, {"user", {{"id", 11}}}}}}), 1, 502,
         error("unexpected_login_response")},
        {"a user without an id", login("lina", "x"), {},
         CloudReply::json(200, Json{{"body", {{"token", "t-1"}, {"user", {{"name", "L"}}}}}}), 1, 502,
         error("unexpected_login_response")},
        {"the cloud unreachable", login("lina", "x"), {}, CloudReply::dropped(), 2, 503, error("cloud_unavailable")},
        {"another branch's waiter", login(demo::kHarbourWaiterUsername, demo::kHarbourWaiterPassword), {}, std::nullopt, 1,
         409, Json{{"error", "other_branch"}, {"branch_id", 1}}, true, demo::kHarbourWaiterToken},
    };
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.clearRequests();
        // Set after the clearing and just before the call, so the scripted answer meets this
        // case's sign-in.
        if (c.script)
            cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("auth/login"), *c.script, c.times);
        const QByteArray body = c.body ? QByteArray::fromStdString(c.body->dump()) : c.raw;
        // The made-up session header must have no effect, since a tablet whose session has lapsed
        // has to be able to sign in with the old one still attached.
        const auto reply = staffCall("POST", "/login", body, QStringLiteral("ignored"));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status) << reply->body.toStdString();
        EXPECT_EQ(reply->json(), c.expected);
        // Holds for all the cases, also those where the cloud said 200: a session is opened only
        // after the reply and the branch have been checked.
        EXPECT_TRUE(staff.sessions().isEmpty());
        // Asks whether the cloud was reached, not how often, because an unreachable cloud may be
        // tried more than once.
        EXPECT_EQ(!cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login")).isEmpty(), c.sent);
        const auto signedOut = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"));
        // For the waiter of another branch the cloud has already issued a token. Without this
        // sign-out it would stay valid there with nobody using it.
        if (c.signedOutToken) {
            ASSERT_EQ(signedOut.size(), 1);
            EXPECT_EQ(signedOut[0].header("Authorization"), QStringLiteral("Bearer ") + QString::fromLatin1(*c.signedOutToken));
        } else {
            EXPECT_TRUE(signedOut.isEmpty());
        }
        EXPECT_TRUE(healthAnswers());
    }

    // The identifier is trimmed, the password sent as typed, and the reply
    // holds the session, the user, its time and the edge's branch in that order.
    cloud.clearRequests();
    // The spaces around "lina" are there to be trimmed. The password goes out unchanged, as spaces
    // may be part of one, which is also why a password of spaces was sent on above.
    const auto reply = staffCall("POST", "/login", login("  lina ", demo::kWaiterPassword), std::nullopt);
    ASSERT_TRUE(reply);
    // Fatal, because all that follows reads the session and the user out of this reply.
    ASSERT_EQ(reply->status, 200) << reply->body.toStdString();
    const Json signedIn = reply->json();
    std::vector<std::string> keys;
    for (const auto& [key, value] : signedIn.items())
        keys.push_back(key);
    // Collected by walking the reply, since looking up single keys would say nothing about their
    // order or about keys too many.
    EXPECT_EQ(keys, (std::vector<std::string>{"session", "user", "created_at", "branch_id"}));
    EXPECT_EQ(signedIn["user"], waiterUser());
    EXPECT_EQ(signedIn["branch_id"], 1);
    // The exact text also shows that nothing but the two fields is sent to the cloud.
    EXPECT_EQ(cloud.lastRequest()->body.toStdString(), R"({"identifier":"lina","password":"lina-pass"})");
    // At sign-in there is no waiter token yet, and the branch's token must not be sent in its
    // place.
    EXPECT_EQ(cloud.lastRequest()->header("Authorization"), std::nullopt);
    ASSERT_EQ(staff.sessions().size(), 1);

    // A user of no branch passes the branch test.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("auth/login"),
                    CloudReply::json(200, Json{{"body", {{"token", "t-any"}, {"user", {{"id", 30}, {"name", "Roving"}}}}}}));
    // The user in this reply has no branch_id. The sign-in uses the same tablet as the one before,
    // so it also sets up the replacement checked below.
    const auto roving = staffCall("POST", "/login", login("roving", "pw"), std::nullopt);
    ASSERT_TRUE(roving);
    EXPECT_EQ(roving->status, 200);
    EXPECT_EQ(roving->json()["user"]["id"], 30);

    // Signing in again on a device replaces its session, whatever header came.
    const QString first = fromUtf8(signedIn["session"].get<std::string>());
    // The first session is dead although nobody signed it out, because the second sign-in on this
    // tablet took its place.
    EXPECT_EQ(staffCall("GET", "/me", QByteArray(), first)->status, 401);
    const QString current = fromUtf8(roving->json()["session"].get<std::string>());
    EXPECT_EQ(staffCall("GET", "/me", QByteArray(), current)->status, 200);
    // One session for two sign-ins: the old entry was replaced and not left in the store beside
    // the new one.
    EXPECT_EQ(staff.sessions().size(), 1);

    // Neither what was typed nor any cloud token reaches the log.
    const QString text = log();
    // The search is case-sensitive, so "lina" stands for the typed identifier and wouldn't match
    // the display name "Lina Waiter". The list also holds a wrong password and the token of the
    // sign-in that was undone.
    for (const char* secret : {"lina", demo::kWaiterPassword, demo::kWaiterToken, demo::kHarbourWaiterPassword,
                               demo::kHarbourWaiterToken, "t-any", "nope"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(secret))) << secret;
    // This token belongs to the session that is open right now, so it is the one that would be
    // found if the file held tokens in plain text.
    EXPECT_FALSE(edgeFile(QStringLiteral("staff_sessions.json"))->contains("t-any"));
}

// Follows one tablet through the growing waits by moving the test's clock, and checks by the
// number of sign-ins the cloud saw that a held attempt isn't passed on.
TEST_F(EdgeStaffApiTest, ATabletThatKeepsGuessingWaitsLongerEachTimeWhileOthersSignIn)
{
    // Ends in a successful sign-in, so the tablet begins with no refusals and with a session,
    // which the waiting must not take from it.
    start();
    const Json wrong{{"identifier", demo::kWaiterUsername}, {"password", "guess"}};
    const Json right{{"identifier", demo::kWaiterUsername}, {"password", demo::kWaiterPassword}};
    // Counts since the last clearRequests(), so it tells an attempt the edge held back from one
    // the cloud refused.
    const auto loginsSent = [&] {
        return cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login")).size();
    };
    // The edge puts its own message under the same code as a wrong password, so a tablet that
    // shows the message needs no special case for the wait.
    const auto waitReply = [](int seconds) {
        return Json{{"error", "invalid_credentials"},
                    {"message", toUtf8(QStringLiteral("Too many failed sign-ins on this tablet. Try again in %1 seconds.")
                                           .arg(seconds))}};
    };
    // Refusals of other kinds are not guesses.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("auth/login"), CloudReply::json(403, Json::object()), 3);
    // Three refusals with 403 come first. If they counted, the loop below would be held before its
    // last round and get a 429 where it expects a 401.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(staffCall("POST", "/login", wrong, std::nullopt)->status, 403);
    // These refusals are free: each still reaches the cloud and gets its plain 401. The wait
    // applies from the attempt after the last of them.
    for (int i = 0; i < EdgeSignInLimit::kFreeRefusals; ++i)
        EXPECT_EQ(staffCall("POST", "/login", wrong, std::nullopt)->status, 401) << i;
    cloud.clearRequests();
    // Even the right password is held, since letting it through would tell a guesser that it was
    // right. Being held costs nothing further: the second attempt is told 30 seconds like the
    // first.
    for (const Json& attempt : {wrong, right}) {
        const auto held = staffCall("POST", "/login", attempt, std::nullopt);
        ASSERT_TRUE(held);
        EXPECT_EQ(held->status, 429);
        EXPECT_EQ(held->json(), waitReply(30));
    }
    // Neither attempt reached the cloud, so the edge refused both without having the password
    // checked.
    EXPECT_EQ(loginsSent(), 0);
    EXPECT_EQ(staff.sessions().size(), 1) << "the waiting tablet keeps the session it had";

    // Another tablet is not held up.
    const QString other = pairTablet(QStringLiteral("Other tablet"));
    // The same account signs in from the second tablet at once, so the wait is tied to the device
    // and not to the identifier.
    EXPECT_FALSE(signIn(demo::kWaiterUsername, demo::kWaiterPassword, other).isEmpty());

    // Each further refusal doubles the wait.
    clock.advance(std::chrono::seconds(29));
    // 29 of the 30 seconds have passed, so 1 is left. The held attempt doesn't start the wait
    // over.
    EXPECT_EQ(staffCall("POST", "/login", right, std::nullopt)->json(), waitReply(1));
    clock.advance(std::chrono::seconds(1));
    // At 30 seconds the attempt goes through to the cloud again. It is refused, and that sets the
    // next wait to 60, which the right password then runs into.
    EXPECT_EQ(staffCall("POST", "/login", wrong, std::nullopt)->status, 401);
    EXPECT_EQ(staffCall("POST", "/login", right, std::nullopt)->json(), waitReply(60));
    clock.advance(std::chrono::seconds(60));
    // Doubling from 60 gives 120, 240 and 480. The next step would be 960 but is capped at 900,
    // and the second 900 shows that the cap holds. In each round the wrong password sets the wait,
    // the right one reads it without changing it, and the clock then moves just far enough to end
    // it.
    for (int wait : {120, 240, 480, 900, 900}) {
        EXPECT_EQ(staffCall("POST", "/login", wrong, std::nullopt)->status, 401);
        EXPECT_EQ(staffCall("POST", "/login", right, std::nullopt)->json(), waitReply(wait));
        clock.advance(std::chrono::seconds(wait));
    }

    // Once the wait is over the right password signs in and clears the count.
    cloud.clearRequests();
    EXPECT_FALSE(signIn(demo::kWaiterUsername, demo::kWaiterPassword).isEmpty());
    // One refusal fewer than would bring on a wait. Had the count survived the successful sign-in,
    // the first of these would already start a new one.
    for (int i = 0; i < EdgeSignInLimit::kFreeRefusals - 1; ++i)
        EXPECT_EQ(staffCall("POST", "/login", wrong, std::nullopt)->status, 401);
    // The successful sign-in plus kFreeRefusals - 1 refused ones, all of which got through to the
    // cloud.
    EXPECT_EQ(loginsSent(), EdgeSignInLimit::kFreeRefusals);
}

// The cloud accepts the password but the edge can't store the session. The test checks that this
// leaves nothing behind, neither on disk nor as a live token in the cloud.
TEST_F(EdgeStaffApiTest, ASessionThatCannotBeOpenedSignsTheNewTokenOutAgain)
{
    // Another tablet's session sealed under a key that no longer reads: the
    // key can't be replaced under it, so no session opens.
    {
        // Opening a session through a store of its own puts a sealed session on disk. The block
        // ends that store before the key is overwritten.
        EdgeStaffStore earlier;
        earlier.open(QStringLiteral("cloud-other"), QStringLiteral("dev_other"),
                     EdgeStaffUser{5, QStringLiteral("Sami"), 1, std::nullopt, {}});
    }
    writeEdgeFile(QStringLiteral("staff_token.key"), "not a key");
    // Loaded only after the key was spoilt, so the store takes in the old session together with
    // the unreadable key. It has to replace the fixture's store before the route is made from it.
    staff = EdgeStaffStore::load();
    // The steps of start() are written out because start() also signs in and expects that to
    // succeed, which can't happen here.
    EdgeRoutes routes;
    routes.staff = edgeStaffRoute(staff);
    startEdge(config(), routes);
    device = pairTablet();
    // Taken after pairing, so that the comparison below covers the failed sign-in alone.
    const auto before = edgeFiles();

    const auto reply = staffCall("POST", "/login",
                                 Json{{"identifier", demo::kWaiterUsername}, {"password", demo::kWaiterPassword}},
                                 std::nullopt);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    // The tablet learns only that something inside went wrong; the cause goes to the log.
    EXPECT_EQ(reply->json(), error("internal"));
    // The failed attempt must not touch the files, above all not the key: a new one would make the
    // other tablet's sealed session unreadable for good.
    EXPECT_EQ(edgeFiles(), before);
    ASSERT_EQ(staff.sessions().size(), 1);
    // The session that can't be read is still listed, so it was not thrown away to make room for a
    // new key.
    EXPECT_EQ(staff.sessions()[0].deviceId, QStringLiteral("dev_other"));
    const auto signedOut = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"));
    // The cloud had issued the token before the edge failed to keep it, so the edge has to hand it
    // back.
    ASSERT_EQ(signedOut.size(), 1);
    EXPECT_EQ(signedOut[0].header("Authorization"), QStringLiteral("Bearer ") + QString::fromLatin1(demo::kWaiterToken));
    // The failure is logged once, under the name of the step, and the next line makes sure that
    // the token isn't in the log with it.
    EXPECT_EQ(logCount(QStringLiteral(" edge edge-staff-login\n")), 1) << log().toStdString();
    EXPECT_FALSE(log().contains(QString::fromLatin1(demo::kWaiterToken)));
    EXPECT_TRUE(healthAnswers());
}

// Sets apart two ways a passed-on call can fail: no answer says nothing about the token and keeps
// the session, while a 401 means the token is dead.
TEST_F(EdgeStaffApiTest, TheCloudRefusingTheTokenEndsTheSessionAndAnUnreachedCloudKeepsIt)
{
    start();
    // Unreached: 503, the session stays.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer"), CloudReply::dropped(), 2);
    // The drop is scripted twice, so a second attempt at this read would fail as well.
    const auto down = staffCall("GET", "/tables", QByteArray(), session);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    EXPECT_EQ(down->json(), error("cloud_unavailable"));
    // If a lost connection ended sessions, a short outage would sign the staff out on their
    // tablets.
    EXPECT_EQ(staff.sessions().size(), 1);

    // A 401 ends it: the next call is refused without asking the cloud.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("tables/viewer/{table}"),
                    CloudReply::json(401, Json{{"message", "Unauthenticated."}}));
    const auto refused = staffCall("GET", "/tables/3", QByteArray(), session);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    // The edge's own code takes the place of the cloud's message, so the tablet sees the same
    // answer as for a session that was never valid.
    EXPECT_EQ(refused->json(), error("staff_session_invalid"));
    EXPECT_TRUE(staff.sessions().isEmpty());
    EXPECT_FALSE(edgeFile(QStringLiteral("staff_sessions.json"))->contains(demo::kWaiterToken));
    cloud.clearRequests();
    const auto after = staffCall("GET", "/tables/3", QByteArray(), session);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 401);
    // With the session gone the edge refuses by itself and doesn't try the dead token a second
    // time.
    EXPECT_TRUE(cloud.requests().isEmpty());
}

// Signing out must work for the tablet whatever the cloud does, and must reach the cloud when it
// can.
TEST_F(EdgeStaffApiTest, SignOutSucceedsWithTheCloudAwayAndSignsTheTokenOutWhenItIsThere)
{
    start();
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("auth/logout"), CloudReply::dropped(), 2);
    const auto away = staffCall("POST", "/logout", QByteArray(), session);
    ASSERT_TRUE(away);
    // The sign-out at the cloud was dropped, yet the tablet gets a 200: what counts for it is that
    // the edge has forgotten the session, as the next checks show.
    EXPECT_EQ(away->status, 200);
    EXPECT_EQ(away->json(), (Json{{"signed_out", true}}));
    EXPECT_TRUE(staff.sessions().isEmpty());
    EXPECT_EQ(staffCall("GET", "/me", QByteArray(), session)->status, 401);

    // The first session is gone, so the second half needs a fresh one. Its sign-in is cleared away
    // to leave the sign-out as the request to look for.
    const QString again = signIn(demo::kWaiterUsername, demo::kWaiterPassword);
    cloud.clearRequests();
    const auto out = staffCall("POST", "/logout", QByteArray(), again);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 200);
    const auto sent = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("Authorization"), QStringLiteral("Bearer ") + QString::fromLatin1(demo::kWaiterToken));
    // The bearer token alone says which sign-in to end, so the request carries no body.
    EXPECT_TRUE(sent[0].body.isEmpty());
    EXPECT_TRUE(healthAnswers());
}

// One arrangement of open tills and branch config, with the till that a payment, a cancel, the
// payment details and a merge must all settle on.
struct TillCase {
    const char* name;
    Json sessions;  // the cloud's cash sessions
    // Nothing means that no register is configured, and the edge then has to find the till from
    // what is open.
    std::optional<qint64> configuredRegister;
    // When false, the edge has no credential for reading the cash sessions and must not try.
    bool edgeToken;
    std::optional<CloudReply> sessionsReply;
    // The register and session the payment went with; nothing: 409.
    std::optional<std::pair<qint64, qint64>> till;
};

// Builds a cash session in the cloud's form. In spite of the name it may also be closed or belong
// to another branch, through the defaulted arguments, which gives the cases something the edge has
// to pass over.
Json openSession(qint64 id, qint64 registerId, const char* name, qint64 branch = 1, const char* status = "open")
{
    return Json{{"id", id},
                {"status", status},
                {"branch_id", branch},
                {"pos_register_id", registerId},
                {"pos_register", {{"id", registerId}, {"name", name}}}};
}

// Runs four kinds of call through the same till choice. Where no till can be settled on, the calls
// that need one end with a 409 and nothing is sent in their name.
TEST_F(EdgeStaffApiTest, PaymentsGoToTheOneOpenTillOrTheConfiguredRegistersAndToNoneElse)
{
    const Json front = openSession(1, 1, "Front Counter");
    // Session id and register id differ here, 7 and 4, so swapping the two would show. With the
    // front counter both are 1.
    const Json patio = openSession(7, 4, "Patio");
    // A configured register decides: with 4 configured, register 4 and its session 7 are used
    // though the front counter is open too, and if register 4 has nothing open, no other till
    // steps in. Without one, a single open session of this branch is taken, while two are a tie
    // the edge doesn't break. A read that can't be made or is refused counts as no till.
    const std::vector<TillCase> cases{
        {"one till open", Json::array({front}), std::nullopt, true, std::nullopt, std::pair<qint64, qint64>{1, 1}},
        {"no till open", Json::array({openSession(1, 1, "Front Counter", 1, "closed")}), std::nullopt, true,
         std::nullopt, std::nullopt},
        {"another branch's till only", Json::array({openSession(9, 2, "Harbour Bar", 2)}), std::nullopt, true,
         std::nullopt, std::nullopt},
        {"two tills and no register configured", Json::array({front, patio}), std::nullopt, true, std::nullopt,
         std::nullopt},
        {"two tills, the configured one taken", Json::array({front, patio}), 4, true, std::nullopt,
         std::pair<qint64, qint64>{4, 7}},
        {"the configured register has none open", Json::array({front}), 4, true, std::nullopt, std::nullopt},
        {"no edge credential to read them", Json::array({front}), std::nullopt, false, std::nullopt, std::nullopt},
        {"the read refused", Json::array({front}), std::nullopt, true, CloudReply::json(500, Json::object()),
         std::nullopt},
    };
    // Small and partial on purpose: order A is shared by all the cases, and the two that do pay
    // take 1 each from an order whose lines come to 22.
    const Json payment{{"payments", {{{"method", "cash"}, {"amount", 1}}}}, {"payment_mode", "partial"}};
    for (const TillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole list, so no session is left over from the case before.
        cloud::register_state::sessions(cloud.state()) = c.sessions;
        cloud::register_state::registers(cloud.state()).push_back(Json{{"id", 4}, {"name", "Patio"}, {"branch_id", 1}});
        // The register and the credential are part of the branch config given at start, so each
        // case starts the edge anew, with a new pairing and sign-in.
        start(config(c.configuredRegister, c.edgeToken));
        // The refusal has to last for the payment, cancel, details and merge below, as all of them
        // must find no till. This case is the last one, so none after it depends on the script
        // being gone.
        if (c.sessionsReply)
            cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("edge/sessions"), *c.sessionsReply, -1);

        const auto paid = staffCall("POST", orderPath(orderA, "/payments"), payment, session);
        ASSERT_TRUE(paid);
        const auto sent = staffRequests();
        // With a till the payment goes out once and names both register and session, which the
        // tablet didn't send. Without one the edge answers alone, so no payment is made that
        // belongs to no till.
        if (c.till) {
            EXPECT_EQ(paid->status, 201) << paid->body.toStdString();
            ASSERT_EQ(sent.size(), 1);
            const Json body = *sent[0].json();
            EXPECT_EQ(body["register_id"], c.till->first);
            EXPECT_EQ(body["session_id"], c.till->second);
        } else {
            EXPECT_EQ(paid->status, 409);
            EXPECT_EQ(paid->json(), error("no_open_session"));
            EXPECT_TRUE(sent.isEmpty());
        }
        // One read per payment. A read answered with 500 counts as one too, so it isn't repeated,
        // and without the credential there is none.
        EXPECT_EQ(tillReads(), c.edgeToken ? 1 : 0);

        // The same resolution for a cancel without a register, and for the
        // payment details, which still answer without a till.
        cloud.clearRequests();
        // Order B is used so that order A stays open for the payments. A cancel needs only the
        // register, hence the different code, no_register, when none is found.
        const auto cancel = staffCall("POST", orderPath(orderB, "/cancel"), Json{{"reason_id", 3}}, session);
        ASSERT_TRUE(cancel);
        if (c.till) {
            ASSERT_EQ(staffRequests().size(), 1);
            EXPECT_EQ((*staffRequests()[0].json())["register_id"], c.till->first);
        } else {
            EXPECT_EQ(cancel->status, 409);
            EXPECT_EQ(cancel->json(), error("no_register"));
            EXPECT_TRUE(staffRequests().isEmpty());
        }
        const auto details = staffCall("GET", orderPath(orderA, "/payment-meta"), QByteArray(), session);
        ASSERT_TRUE(details);
        // Looking at the payment details is allowed without a till. It is then null in the reply,
        // so the tablet can tell before it tries to pay.
        EXPECT_EQ(details->status, 200);
        if (c.till)
            EXPECT_EQ(details->json()["till"]["register_id"], c.till->first);
        else
            EXPECT_EQ(details->json()["till"], Json());
        // A merge needs the till too.
        cloud.clearRequests();
        // The branch, register and session come from the edge, as the tablet names only the tables
        // and the type. A merge that succeeds is split again below, which leaves tables 4 and 5
        // free for the next case.
        const auto merged = staffCall("POST", "/tables/4/merge", Json{{"table_ids", {5}}, {"type", "join"}}, session);
        ASSERT_TRUE(merged);
        if (!c.till) {
            EXPECT_EQ(merged->status, 409);
            EXPECT_EQ(merged->json(), error("no_open_session"));
            EXPECT_TRUE(staffRequests().isEmpty());
        }
        // Undo what the cloud did, for the next case.
        if (merged->status == 201)
            ASSERT_EQ(staffCall("POST", "/merges/" + QByteArray::number(merged->json()["merge"]["id"].get<qint64>()) + "/split",
                                QByteArray(), session)->status,
                      200);
        // A successful cancel has changed order B, so its status is put back and the order derived
        // again. Otherwise the next case would try to cancel an order that is already cancelled.
        Json* b = cloud::order_state::find(cloud.state(), std::to_string(orderB.get<qint64>()));
        (*b)["status"] = "confirmed";
        cloud::order_state::derive(*b);
    }
}

}  // namespace
}  // namespace tillora
