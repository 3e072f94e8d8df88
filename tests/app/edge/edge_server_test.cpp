/*
 * Drives a live edge server over TLS the way a tablet does and checks status, body, headers and
 * log for routing, device checks, pairing, failing handlers and startup. Each test calls
 * startEdge() first, since that creates the server, the port and the tablet client, and tests that
 * need a device token then get one from a pairing claim. Requests pass the device check, the route
 * match and the branch check before a handler given in EdgeRoutes sees them. The test and the
 * server share the device store, the pairing state and the clock, so a test can look at or change
 * them between requests.
 */
#include <QDir>

#include "async/clock.h"
#include "curl_client.h"
#include "edge_server_fixture.h"
#include "tls/self_signed_certificate.h"

using namespace tillora;
using namespace std::chrono_literals;
using test::curlEdge;
using test::TabletClient;

namespace {

// Lets the test see that the server is inside slowDrain. It sits at file level because the handler
// is installed as a plain function pointer and can capture nothing, so the test must clear it
// before use.
bool drainStarted = false;

QCoro::Task<EdgeReply> slowDrain(EdgeRouteRequest)
{
    drainStarted = true;
    // The wait follows the test's clock, so the handler stays suspended until the test advances it
    // by five seconds.
    co_await sleepFor(5s);
    co_return EdgeReply{200, Json{{"drained", true}}};
}

QCoro::Task<EdgeReply> brokenOrderStore(EdgeRouteRequest)
{
    throw std::runtime_error("the order store broke");
    // Never reached, but co_return is what makes this function a coroutine. Without it the
    // exception would leave the call itself instead of being kept in the task and rethrown where
    // the task is awaited.
    co_return EdgeReply{};
}

// Supplies handlers that echo what they were given, so a reply shows both which handler the server
// picked and what it passed on.
class EdgeServerRoutesTest : public test::EdgeServerTest {
protected:
    // Every route of the other pieces answers which one it is and what it
    // was handed, so the table shows where each request went.
    static EdgeRoutes namedRoutes()
    {
        const auto named = [](const char* name) {
            // The lambda is not a coroutine itself. It passes the name and the request as
            // parameters to answer(), whose coroutine frame keeps them, so nothing suspended
            // depends on the lambda's captures.
            return EdgeRoute([name](EdgeRouteRequest request) { return answer(name, std::move(request)); });
        };
        // The members are filled by position. The empty slot is the staff route, whose handler
        // takes an EdgeStaffCall and so cannot come from named(); dropping the slot would shift
        // orders and queue onto the wrong members.
        EdgeRoutes routes{named("snapshot"), named("refresh"), named("raster"), named("active-order"), {},
                          named("orders"), named("queue")};
        routes.staff = [](EdgeStaffCall call) { return staffAnswer(std::move(call)); };
        return routes;
    }

    static QCoro::Task<EdgeReply> answer(const char* name, EdgeRouteRequest request)
    {
        // Only the pointer to the name is kept, which is enough because named() is called with
        // string literals. The device id shows that the server resolved the token before calling
        // the handler.
        co_return EdgeReply{200, Json{{"route", name}, {"device", toUtf8(request.device.deviceId)}}};
    }
    static QCoro::Task<EdgeReply> staffAnswer(EdgeStaffCall call)
    {
        // Starts as an array so that a call with no segments, as for /edge/v1/staff, gives [] and
        // not null.
        Json segments = Json::array();
        for (const auto& segment : call.segments)
            segments.push_back(toUtf8(segment));
        Json body{{"route", "staff"}, {"method", toUtf8(call.method)}, {"segments", segments}};
        // An absent body or session becomes an explicit null, so the table can tell "not handed
        // over" from any value that was.
        body["body"] = call.body ? *call.body : Json();
        body["session"] = call.staffSession ? Json(toUtf8(*call.staffSession)) : Json();
        co_return EdgeReply{200, body};
    }
};

}  // namespace

TEST_F(EdgeServerRoutesTest, HealthAnswersWithoutATokenAndOnlyThroughThePin)
{
    startEdge();
    // Compared byte for byte below, so the order of the keys counts as well as their values. A
    // change of version or build has to be made here too.
    const QByteArray health = R"({"service":"tillora-edge","status":"ok","api":"edge/v1","protocol":1,"version":"1.0.0","build":14})";
    const QString token = pairTablet();
    // No token, a wrong one and a valid one must get the same answer: health comes before the
    // device check, and a bad token does not turn it into a 401.
    for (const QString& presented : {QString(), QStringLiteral("wrong"), token}) {
        const auto reply = tablet->get("/edge/v1/health", presented);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, health);
        EXPECT_EQ(reply->headers.value("Content-Type"), QByteArray("application/json; charset=utf-8"));
        EXPECT_EQ(reply->headers.value("cache-control"), QByteArray("no-store"));
    }
    // The pairing claim and the three health requests make four requests on one connection.
    EXPECT_EQ(tablet->connections(), 1) << "the tablet keeps its connection across requests";

    // A second, independent client makes sure the pin and the reply do not just suit TabletClient.
    const auto byCurl = curlEdge(port, tls.pin, "GET", "/edge/v1/health");
    EXPECT_EQ(byCurl.exitCode, 0) << byCurl.error.toStdString();
    EXPECT_EQ(byCurl.status, 200);
    EXPECT_EQ(byCurl.body, health);

    // Any other pin: curl stops after the handshake, the tablet sends nothing.
    const QString otherPin = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    const auto refused = curlEdge(port, otherPin, "GET", "/edge/v1/health");
    // 90 is curl's exit code for a public key that does not match the pin. Status 0 below means
    // that no HTTP reply was read.
    EXPECT_EQ(refused.exitCode, 90) << refused.error.toStdString();
    EXPECT_EQ(refused.status, 0);
    TabletClient stranger(port, otherPin);
    EXPECT_THROW(stranger.get("/edge/v1/health"), TabletClient::PinRefused);
    EXPECT_EQ(stranger.sent(), 0);
}

// Sends the cases in turn over one tablet connection and compares status and whole body. The
// expected device and branch records are built after pairing, because they hold values made at run
// time.
TEST_F(EdgeServerRoutesTest, RouteTable)
{
    startEdge(branch(), namedRoutes());
    const QString token = pairTablet(QStringLiteral("Bar tablet"));
    const QString deviceId = devices.devices().value(0).deviceId;
    // The body answer() gives for a handler of this name when the request came from the paired
    // tablet.
    const auto routed = [&](const char* route) { return Json{{"route", route}, {"device", toUtf8(deviceId)}}; };
    const Json unauthorized{{"error", "unauthorized"}};
    const Json notFound{{"error", "not_found"}};
    // How a case presents its credential. The last three hold the valid token in a malformed
    // header: "bearer" in lower case, two spaces after "Bearer", or no scheme at all. They must
    // fail although the token itself is right.
    enum class Token { none, device, wrong, lowerBearer, twoSpaces, noScheme };
    struct Case {
        QByteArray method;
        QByteArray path;
        Token token;
        int status;
        Json body;
        QList<HttpHeaders::Entry> headers = {};
        QByteArray sent = {};
    };
    const Json deviceRecord{{"device", devices.devices().value(0).toPublicJson()}, {"edge_id", toUtf8(identity.edgeId)}};
    // The whole body is compared, so neither of the two secrets in branch() may appear in the
    // reply.
    const Json branchRecord{
        {"branch", Json::parse(R"({"tenant_slug":"acme","branch_id":5,"register_id":2,"can_push_orders":true})")},
        {"edge_id", toUtf8(identity.edgeId)}};
    // Three spellings of the path must give this same result: the plain one, "/staff//tables//4/"
    // with its empty segments dropped, and "tables/%34" with %34 decoded to 4.
    const Json staffPlain = Json::parse(R"({"route":"staff","method":"GET","segments":["tables","4"],"body":null,"session":null})");
    // Without a valid token an unknown path gives 401, so its absence is not revealed; with one it
    // gives 404. Methods are case-sensitive and queries are ignored in matching. Escapes are
    // decoded in staff segments but not elsewhere, so "%68ealth" is not health, while "%zz" and
    // "%FF" yield no valid text and give 404. A staff body is handed on for a POST holding a JSON
    // object: the array "[1]" and the PATCH body both arrive as null. A doubled Authorization
    // header fails device/me but not health, which does not need it.
    const Case cases[] = {
        {"GET", "/edge/v1/device/me", Token::device, 200, deviceRecord},
        {"GET", "/edge/v1/device/me", Token::none, 401, unauthorized},
        {"GET", "/edge/v1/device/me", Token::wrong, 401, unauthorized},
        {"GET", "/edge/v1/device/me", Token::lowerBearer, 401, unauthorized},
        {"GET", "/edge/v1/device/me", Token::twoSpaces, 401, unauthorized},
        {"GET", "/edge/v1/device/me", Token::noScheme, 401, unauthorized},
        {"GET", "/edge/v1/device/me?x=1", Token::device, 200, deviceRecord},
        {"GET", "/edge/v1/branch", Token::device, 200, branchRecord},
        {"GET", "/edge/v1/health/", Token::none, 401, unauthorized},
        {"GET", "/edge/v1/health/", Token::device, 404, notFound},
        {"POST", "/edge/v1/health", Token::device, 404, notFound},
        {"get", "/edge/v1/device/me", Token::device, 404, notFound},
        {"GET", "/edge/v1/nothing", Token::none, 401, unauthorized},
        {"GET", "/edge/v1/nothing", Token::device, 404, notFound},
        {"GET", "/", Token::device, 404, notFound},
        {"GET", "/edge/v1/%68ealth", Token::device, 404, notFound},
        {"GET", "/edge/v1/snapshot/menu", Token::device, 200, routed("snapshot")},
        {"GET", "/edge/v1/snapshot/", Token::device, 200, routed("snapshot")},
        {"GET", "/edge/v1/snapshot", Token::device, 404, notFound},
        {"POST", "/edge/v1/snapshot/menu", Token::device, 404, notFound},
        {"POST", "/edge/v1/refresh", Token::device, 200, routed("refresh")},
        {"GET", "/edge/v1/refresh", Token::device, 404, notFound},
        {"POST", "/edge/v1/diagnostics/raster", Token::device, 200, routed("raster")},
        {"GET", "/edge/v1/tables/4/active-order", Token::device, 200, routed("active-order")},
        {"GET", "/edge/v1/tables/x/y/active-order", Token::device, 200, routed("active-order")},
        {"GET", "/edge/v1/tables/4", Token::device, 404, notFound},
        {"GET", "/edge/v1/tables/4/active-order/", Token::device, 404, notFound},
        {"POST", "/edge/v1/tables/4/active-order", Token::device, 404, notFound},
        {"GET", "/edge/v1/staff/tables/4", Token::device, 200, staffPlain},
        {"GET", "/edge/v1/staff//tables//4/", Token::device, 200, staffPlain},
        {"GET", "/edge/v1/staff/tables/%34", Token::device, 200, staffPlain},
        {"GET", "/edge/v1/staff", Token::device, 200,
         Json::parse(R"({"route":"staff","method":"GET","segments":[],"body":null,"session":null})")},
        {"POST", "/edge/v1/staff/login", Token::device, 200,
         Json::parse(R"({"route":"staff","method":"POST","segments":["login"],"body":{"a":1},"session":"s-1"})"),
         {{"X-Staff-Session", "s-1"}}, R"({"a":1})"},
        {"POST", "/edge/v1/staff/login", Token::device, 200,
         Json::parse(R"({"route":"staff","method":"POST","segments":["login"],"body":null,"session":null})"), {},
         "[1]"},
        {"PATCH", "/edge/v1/staff/orders/7/lines/2/serve", Token::device, 200,
         Json::parse(R"({"route":"staff","method":"PATCH","segments":["orders","7","lines","2","serve"],"body":null,"session":null})"),
         {}, R"({"ignored":true})"},
        {"GET", "/edge/v1/staff/tables/%zz", Token::device, 404, notFound},
        {"GET", "/edge/v1/staff/tables/%FF", Token::device, 404, notFound},
        {"GET", "/edge/v1/staffroom", Token::device, 404, notFound},
        {"GET", "/edge/v1/staff/tables/4", Token::none, 401, unauthorized},
        {"GET", "/edge/v1/orders", Token::device, 200, routed("orders")},
        {"POST", "/edge/v1/orders/", Token::device, 200, routed("orders")},
        {"PUT", "/edge/v1/orders/0b7e/x", Token::device, 200, routed("orders")},
        {"GET", "/edge/v1/ordersx", Token::device, 404, notFound},
        {"POST", "/edge/v1/queue/drain", Token::device, 200, routed("queue")},
        {"GET", "/edge/v1/queue", Token::device, 200, routed("queue")},
        {"GET", "/edge/v1/queues", Token::device, 404, notFound},
        {"GET", "/edge/v1/orders", Token::none, 401, unauthorized},
        // A credential sent twice is never guessed at.
        {"GET", "/edge/v1/device/me", Token::device, 500, Json{{"error", "internal"}},
         {{"Authorization", "Bearer x"}}},
        {"GET", "/edge/v1/health", Token::device, 200, EdgeServer::health(), {{"Authorization", "Bearer x"}}},
        {"GET", "/edge/v1/staff/me", Token::device, 500, Json{{"error", "internal"}},
         {{"X-Staff-Session", "a"}, {"x-staff-session", "b"}}},
    };
    for (const auto& c : cases) {
        QString presented;
        // A copy, because the malformed credentials are appended to the case's own headers.
        QList<HttpHeaders::Entry> headers = c.headers;
        // The device and wrong tokens go through the client, which writes a well-formed
        // Authorization header. The malformed ones are written here as raw headers, so they reach
        // the server exactly as spelled.
        switch (c.token) {
        case Token::none: break;
        case Token::device: presented = token; break;
        case Token::wrong: presented = QStringLiteral("not-a-token"); break;
        case Token::lowerBearer: headers.append({"Authorization", "bearer " + token.toUtf8()}); break;
        case Token::twoSpaces: headers.append({"Authorization", "Bearer  " + token.toUtf8()}); break;
        case Token::noScheme: headers.append({"Authorization", token.toUtf8()}); break;
        }
        const auto reply = tablet->request(c.method, c.path, presented, c.sent, headers);
        const std::string label = (c.method + " " + c.path).toStdString();
        ASSERT_TRUE(reply) << label;
        EXPECT_EQ(reply->status, c.status) << label;
        EXPECT_EQ(reply->json(), c.body) << label << ": " << reply->body.toStdString();
        EXPECT_EQ(reply->headers.value("cache-control"), QByteArray("no-store")) << label;
    }
    // Three cases double a header, but the health one answers 200 and logs nothing, which leaves
    // device/me and staff/me.
    EXPECT_EQ(logCount(QStringLiteral(" edge edge-request")), 2) << "the two doubled headers, each logged";
    EXPECT_TRUE(log().contains(QStringLiteral("header \"authorization\" was sent more than once"))) << log().toStdString();
}

TEST_F(EdgeServerRoutesTest, RoutesOfOtherPiecesAnswerNotFoundUntilTheyAreThere)
{
    // An EdgeRoutes with no handlers must give the same 404 as an unknown path. The tablet is
    // paired, so the device check cannot be what turns these requests away.
    startEdge(branch(), EdgeRoutes{});
    const QString token = pairTablet();
    for (const auto& [method, path] : std::initializer_list<std::pair<QByteArray, QByteArray>>{
             {"GET", "/edge/v1/snapshot/menu"},
             {"POST", "/edge/v1/refresh"},
             {"POST", "/edge/v1/diagnostics/raster"},
             {"GET", "/edge/v1/tables/4/active-order"},
             {"POST", "/edge/v1/staff/login"},
             {"GET", "/edge/v1/orders"},
             {"POST", "/edge/v1/queue/drain"}}) {
        const auto reply = tablet->request(method, path, token, method == "POST" ? QByteArray("{}") : QByteArray());
        ASSERT_TRUE(reply) << path.toStdString();
        EXPECT_EQ(reply->status, 404) << path.toStdString();
        EXPECT_EQ(reply->json(), (Json{{"error", "not_found"}})) << path.toStdString();
    }
}

// Checks the order of the server's decisions: device first, then whether the path is a known
// route, then whether a branch is configured, and only then the details of the request.
TEST_F(EdgeServerRoutesTest, WithoutABranchTheBranchRoutesAnswerNotConfigured)
{
    startEdge(std::nullopt, namedRoutes());
    const QString token = pairTablet();
    const Json notConfigured{{"error", "not_configured"}};
    struct Case {
        QByteArray method;
        QByteArray path;
        int status;
    };
    // Health, the device record and raster need no branch. "/staff/tables/%zz" gives 409 here but
    // 404 with a branch, so the branch check comes before segments are decoded. "/snapshot"
    // without a trailing slash matches no route and stays 404.
    const Case cases[] = {
        {"GET", "/edge/v1/health", 200},
        {"GET", "/edge/v1/device/me", 200},
        {"POST", "/edge/v1/diagnostics/raster", 200},
        {"GET", "/edge/v1/branch", 409},
        {"GET", "/edge/v1/snapshot/menu", 409},
        {"POST", "/edge/v1/refresh", 409},
        {"GET", "/edge/v1/tables/4/active-order", 409},
        {"GET", "/edge/v1/staff/me", 409},
        {"GET", "/edge/v1/staff/tables/%zz", 409},
        {"GET", "/edge/v1/orders", 409},
        {"GET", "/edge/v1/queue", 409},
        {"GET", "/edge/v1/snapshot", 404},
        {"GET", "/edge/v1/nothing", 404},
    };
    for (const auto& c : cases) {
        const auto reply = tablet->request(c.method, c.path, token);
        ASSERT_TRUE(reply) << c.path.toStdString();
        EXPECT_EQ(reply->status, c.status) << c.path.toStdString();
        if (c.status == 409)
            EXPECT_EQ(reply->json(), notConfigured) << c.path.toStdString();
    }
    const auto unauthorized = tablet->get("/edge/v1/branch");
    EXPECT_EQ(unauthorized->status, 401) << "the device check comes first";
}

TEST_F(EdgeServerRoutesTest, ATabletClaimsACodeOnceAndThenReadsItsRecord)
{
    startEdge();
    const EdgePairingCode code = pairing.issue();
    const auto claimed =
        tablet->post("/edge/v1/pair/claim", Json{{"code", toUtf8(code.code)}, {"device_name", "  Terrace  "}});
    ASSERT_TRUE(claimed);
    ASSERT_EQ(claimed->status, 200) << claimed->body.toStdString();
    const Json body = claimed->json();
    ASSERT_EQ(devices.devices().size(), 1);
    const EdgeDevice device = devices.devices().value(0);
    const QString token = fromUtf8(body["token"].get<std::string>());
    // Compared as text, so the order of the keys is fixed as well. The name comes back without the
    // spaces sent around it.
    EXPECT_EQ(body.dump(), Json({{"device_id", toUtf8(device.deviceId)},
                                 {"name", "Terrace"},
                                 {"token", toUtf8(token)},
                                 {"edge_id", toUtf8(identity.edgeId)}})
                               .dump());
    EXPECT_EQ(token.size(), 44);
    // The token text must not be in the stored file, yet the restart at the end shows that the
    // file holds enough to recognise it.
    EXPECT_FALSE(edgeFile(QStringLiteral("devices.json"))->contains(token.toLatin1()));

    // The first claim used up the code, so a repeat gets the same answer as a code that never
    // existed.
    const auto again = tablet->post("/edge/v1/pair/claim", Json{{"code", toUtf8(code.code)}});
    EXPECT_EQ(again->status, 403);
    EXPECT_EQ(again->json(), (Json{{"error", "invalid_code"}}));

    // The record, by the tablet client and by curl.
    const auto me = tablet->get("/edge/v1/device/me", token);
    EXPECT_EQ(me->status, 200);
    EXPECT_EQ(me->json(), (Json{{"device", device.toPublicJson()}, {"edge_id", toUtf8(identity.edgeId)}}));
    const auto byCurl = curlEdge(port, tls.pin, "GET", "/edge/v1/device/me", {QStringLiteral("Authorization: Bearer ") + token});
    EXPECT_EQ(byCurl.status, 200) << byCurl.error.toStdString();
    EXPECT_EQ(byCurl.json(), me->json());
    EXPECT_EQ(byCurl.json()["device"]["name"], "Terrace");
    EXPECT_EQ(byCurl.json()["device"]["revoked"], false);

    // A restart keeps the pairing.
    startEdge();
    // startEdge() has reloaded the devices from disk and made a new client for the new port, so
    // the old token can be accepted only through what was stored.
    EXPECT_EQ(tablet->get("/edge/v1/device/me", token)->status, 200);
}

// Runs claim bodies from unreadable to merely odd. Besides the reply it checks whether the code
// survives: a refused claim must leave it usable, and a pairing must spend it.
TEST_F(EdgeServerRoutesTest, ClaimBodies)
{
    startEdge();
    struct Case {
        const char* name;
        QByteArray body;  // "$" stands for the current code
        int status;
        Json reply;       // null: a pairing
        // Whether the code can still be claimed after the request.
        bool codeLeft;
    };
    const Json invalidBody{{"error", "invalid_body"}};
    const Json invalidCode{{"error", "invalid_code"}};
    // A body that is not a UTF-8 JSON object gives 400 even when it contains the right code. The
    // bytes C0 AF are an overlong form of "/", which UTF-8 forbids. A readable object with a
    // missing or wrong code gives 403. An unusable name does not stop a pairing.
    const Case cases[] = {
        {"empty", "", 400, invalidBody, true},
        {"a JSON array", R"(["$"])", 400, invalidBody, true},
        {"not JSON", "code=$", 400, invalidBody, true},
        {"not UTF-8", "{\"code\":\"$\",\"device_name\":\"\xff\xfe\"}", 400, invalidBody, true},
        {"overlong UTF-8", "{\"code\":\"$\",\"device_name\":\"\xc0\xaf\"}", 400, invalidBody, true},
        {"no code", R"({"device_name":"x"})", 403, invalidCode, true},
        {"null code", R"({"code":null})", 403, invalidCode, true},
        {"code in lower case", "$lower", 403, invalidCode, true},
        {"blank name", R"({"code":"$","device_name":"   "})", 200, Json(), false},
        {"name as a number", R"({"code":"$","device_name":12})", 200, Json(), false},
    };
    for (const auto& c : cases) {
        // A new code for each case keeps the result independent of whether the case before it
        // spent its code.
        EdgePairingCode code = pairing.issue();
        while (code.code.toLower() == code.code)  // digits alone have no lower case
            code = pairing.issue();
        QByteArray body = c.body;
        // Must come before the general replacement, which would turn "$lower" into the code
        // followed by "lower".
        if (body == "$lower")
            body = R"({"code":")" + code.code.toLower().toUtf8() + "\"}";
        body.replace("$", code.code.toUtf8());
        const auto reply = tablet->request("POST", "/edge/v1/pair/claim", {}, body);
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->status, c.status) << c.name << ": " << reply->body.toStdString();
        if (!c.reply.is_null())
            EXPECT_EQ(reply->json(), c.reply) << c.name;
        EXPECT_EQ(pairing.current().has_value(), c.codeLeft) << c.name;
    }
    // Two of the ten cases pair a device: the blank name falls back to a default and the number 12
    // becomes the text "12".
    ASSERT_EQ(devices.devices().size(), 2);
    EXPECT_EQ(devices.devices().value(0).name, QStringLiteral("Plattiq device"));
    EXPECT_EQ(devices.devices().value(1).name, QStringLiteral("12"));

    // A code of digits alone, sent as a JSON number, is compared as its text.
    pairing.issue();
    (void)pairing.redeem(pairing.current()->code);
    // issue() picks its own code, so reinstate() puts in one made of digits alone, valid for
    // another 60 seconds of the test's clock.
    pairing.reinstate(EdgePairingCode{QStringLiteral("23456789"), clock.now().toUTC().addSecs(60)});
    EXPECT_EQ(tablet->request("POST", "/edge/v1/pair/claim", {}, R"({"code":23456789})")->status, 200);

    // An expired code is refused and forgotten.
    pairing.issue();
    clock.advance(301s);
    // current() still returns the code after it has run out, which is why it can be read here. The
    // refused claim is what clears it.
    const auto late = tablet->post("/edge/v1/pair/claim", Json{{"code", toUtf8(pairing.current()->code)}});
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 403);
    EXPECT_EQ(pairing.current(), std::nullopt);
}

// A claim is all or nothing: if the device cannot be written to disk, neither the device list nor
// the code may change, or the tablet would lose its code without having received a token.
TEST_F(EdgeServerRoutesTest, AClaimThatCannotBeStoredPairsNothingAndKeepsTheCode)
{
    startEdge();
    // A folder where devices.json goes: the write fails.
    QDir().mkpath(edgePath(QStringLiteral("devices.json")));
    const EdgePairingCode code = pairing.issue();
    const Json claim{{"code", toUtf8(code.code)}, {"device_name", "Tab"}};
    const auto failed = tablet->post("/edge/v1/pair/claim", claim);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_EQ(failed->json(), (Json{{"error", "internal"}}));
    EXPECT_EQ(failed->headers.value("cache-control"), QByteArray("no-store"));
    // The device must not stay in memory either, or it would be listed now and gone after a
    // restart.
    EXPECT_TRUE(devices.devices().isEmpty());
    EXPECT_EQ(pairing.current(), code);
    EXPECT_EQ(logCount(QStringLiteral(" edge edge-request")), 1);
    EXPECT_TRUE(log().contains(QStringLiteral("devices.json"))) << log().toStdString();

    // Clearing the folder lets the write succeed, and the very same claim is then sent again.
    QDir(edgePath(QStringLiteral("devices.json"))).removeRecursively();
    const auto paired = tablet->post("/edge/v1/pair/claim", claim);
    EXPECT_EQ(paired->status, 200) << "the same code works once the disk does";
    EXPECT_EQ(devices.devices().size(), 1);
}

TEST_F(EdgeServerRoutesTest, AFailingRouteAnswersInternalAndTheEdgeGoesOn)
{
    EdgeRoutes routes;
    // Only this route gets a handler, so the 500 below can come from nothing else in EdgeRoutes.
    routes.orders = &brokenOrderStore;
    startEdge(branch(), std::move(routes));
    const QString token = pairTablet();
    const auto reply = tablet->get("/edge/v1/orders", token);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(reply->json(), (Json{{"error", "internal"}}));
    EXPECT_EQ(reply->headers.value("Content-Type"), QByteArray("application/json; charset=utf-8"));
    EXPECT_EQ(reply->headers.value("cache-control"), QByteArray("no-store"));
    // The text of the exception goes to the log under the request's entry, while the tablet is
    // told no more than "internal".
    EXPECT_TRUE(log().contains(QStringLiteral(" edge edge-request\nthe order store broke"))) << log().toStdString();
    EXPECT_EQ(tablet->get("/edge/v1/device/me", token)->status, 200) << "on the same connection";
}

// Holds one request open inside a handler and shows that a request on another connection waits for
// it, even one for health.
TEST_F(EdgeServerRoutesTest, OneRequestAtATimeAcrossConnections)
{
    EdgeRoutes routes;
    routes.queue = &slowDrain;
    // Cleared for a repeated run in the same process, where it would still be true and the wait
    // below would pass too early.
    drainStarted = false;
    startEdge(branch(), std::move(routes));
    const QString token = pairTablet();

    // Two connections are needed, because on a single one HTTP/1.1 replies come in order anyway
    // and would prove nothing about the server.
    test::RawHttpClient draining(port, /*tls=*/true);
    test::RawHttpClient checking(port, /*tls=*/true);
    draining.send("POST /edge/v1/queue/drain HTTP/1.1\r\nAuthorization: Bearer " + token.toUtf8() +
                  "\r\nContent-Length: 0\r\n\r\n");
    // Without this wait the health request could reach the server first and be answered before the
    // drain begins.
    ASSERT_TRUE(test::waitUntil([] { return drainStarted; }));
    checking.send("GET /edge/v1/health HTTP/1.1\r\n\r\n");
    // These 300 ms are real time. The test's clock stands still meanwhile, so the drain cannot
    // finish by itself.
    EXPECT_FALSE(checking.readReply(300ms)) << "health waits behind the drain";
    clock.advance(5s);
    const auto drained = draining.readReply();
    ASSERT_TRUE(drained);
    EXPECT_EQ(drained->body, QByteArray(R"({"drained":true})"));
    const auto health = checking.readReply();
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

TEST_F(EdgeServerRoutesTest, StartBindsOnceAndSaysWhere)
{
    startEdge();
    ASSERT_NE(port, 0);
    EXPECT_EQ(logCount(QStringLiteral("edge: listening on 0.0.0.0:%1 (https)").arg(port)), 1);
    server->start();
    EXPECT_EQ(server->boundPort(), port) << "a second start does nothing";
    EXPECT_EQ(logCount(QStringLiteral("edge: listening on")), 1);

    // Shares the stores with the running server and asks for its port. The failed start must throw
    // and leave boundPort() empty.
    EdgeServer taken(identity, devices, pairing, tls, port, branch());
    EXPECT_THROW(taken.start(), std::runtime_error) << "the port is in use";
    EXPECT_EQ(taken.boundPort(), std::nullopt);
    // -1 and 65536 lie just outside the range of a port. The constructor accepts them and start()
    // is what refuses, instead of cutting 65536 down to 0, which would mean any free port.
    for (const int bad : {-1, 65536, 100000}) {
        EdgeServer outOfRange(identity, devices, pairing, tls, bad, branch());
        EXPECT_THROW(outOfRange.start(), std::runtime_error) << bad;
    }
    // Certificate and key are each well formed but do not belong together. Port 0 rules out a
    // clash of ports as the cause.
    const EdgeTls mismatched{tls.certPem, makeBareSelfSignedIdentity(QStringLiteral("x"), 1).keyPem, tls.pin};
    EdgeServer unusable(identity, devices, pairing, mismatched, 0, branch());
    EXPECT_THROW(unusable.start(), std::runtime_error) << "a key that is not the certificate's";
    // The failed starts must not have disturbed the server that was already running.
    EXPECT_TRUE(healthAnswers());
}
