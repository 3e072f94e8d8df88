#include <gtest/gtest.h>

#include "async/manual_clock.h"
#include "cloud/multipart_form.h"
#include "cloud/server_sent_events.h"
#include "cloud/standin_cloud.h"
#include "support/raw_http_client.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {
// Two snapshots with a keep-alive between them, fifteen seconds apart.
QCoro::Task<> twoSnapshots(std::shared_ptr<HttpStream> stream)
{
    ServerSentEvents events(stream);
    events.send("cart_snapshot", Json{{"items", Json::array()}, {"total", 0}});
    // Waits on the test's clock, so the stream goes on only when the test advances it by 15
    // seconds.
    co_await stream->wait(15s);
    events.keepAlive();
    co_await stream->wait(15s);
    events.send("cart_snapshot", Json{{"total", 12.5}});
}

class StandinCloudTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running against a cloud that is not
    // listening.
    void SetUp() override { ASSERT_TRUE(cloud.start()) << cloud.errorString().toStdString(); }

    // Declared before the cloud, so it exists before the cloud starts and is destroyed after it.
    ManualClock clock;
    StandinCloud cloud;
};
}  // namespace

TEST_F(StandinCloudTest, RecordsEveryRequestAndAnswersUnknownPathsWith404)
{
    RawHttpClient client(cloud.port());
    // The length of 8 counts the seven bytes of {"a":1} and the line feed. The record keeps the
    // path as sent, with %2F, but gives query names and values decoded.
    client.send("PATCH /api/v1/orders/a%2Fb?filters%5Bsearch%5D=caf%C3%A9&page=2 HTTP/1.1\r\n"
                "X-Tenant: demo\r\nContent-Length: 8\r\n\r\n{\"a\":1}\n");
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    auto recorded = cloud.lastRequest();
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->method, QStringLiteral("PATCH"));
    EXPECT_EQ(recorded->path, QStringLiteral("/api/v1/orders/a%2Fb"));
    EXPECT_EQ(recorded->queryValue(QStringLiteral("filters[search]")), QStringLiteral("café"));
    EXPECT_EQ(recorded->header("x-tenant"), QStringLiteral("demo"));
    EXPECT_EQ(recorded->json(), (Json{{"a", 1}}));
    EXPECT_EQ(cloud.apiBaseUrl(), QStringLiteral("http://127.0.0.1:%1/api/v1").arg(cloud.port()));
}

TEST_F(StandinCloudTest, RoutesTakeDecodedParametersAndScriptsComeFirstInOrder)
{
    cloud.routes().api(QStringLiteral("GET"), QStringLiteral("orders/{id}"), [](CloudCall& call) {
        return CloudReply::json(200, Json{{"id", call.param(QStringLiteral("id")).toStdString()}});
    });
    // Good for two requests. The third GET finds the script used up and falls through to the
    // route, which gives the expected 503, 503, 200.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/7"), CloudReply::json(503, Json{{"message", "busy"}}), 2);
    RawHttpClient client(cloud.port());
    for (int status : {503, 503, 200}) {
        client.send("GET /api/v1/orders/7 HTTP/1.1\r\nX-Tenant: demo\r\n\r\n");
        EXPECT_EQ(client.readReply()->status, status);
    }
    // The escaped slash does not split the path: a%2Fb still matches the single {id} segment and
    // is decoded only afterwards, to a/b.
    client.send("GET /api/v1/orders/a%2Fb HTTP/1.1\r\nX-Tenant: demo\r\n\r\n");
    EXPECT_EQ(client.readReply()->body, "{\"id\":\"a/b\"}");
    // Scripted answers count in the record as well as routed ones.
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/orders/7")).size(), 3);
}

TEST_F(StandinCloudTest, ScriptedDelayDropAndStall)
{
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("slow"), CloudReply::empty(204).after(5s));
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("gone"), CloudReply::dropped());
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("stuck"), CloudReply::stalled());
    RawHttpClient slow(cloud.port());
    RawHttpClient gone(cloud.port());
    RawHttpClient stuck(cloud.port());
    // These requests name no restaurant and still get their scripted replies, so scripts are
    // looked up before the restaurant check.
    slow.send("GET /api/v1/slow HTTP/1.1\r\n\r\n");
    gone.send("GET /api/v1/gone HTTP/1.1\r\n\r\n");
    stuck.send("GET /api/v1/stuck HTTP/1.1\r\n\r\n");
    // All three must have arrived before the clock moves. If the slow request came in after
    // advance(), its five seconds would start late and the 204 would not come.
    ASSERT_TRUE(waitUntil([&] { return cloud.requests().size() == 3; }));
    EXPECT_TRUE(gone.waitClosed());
    // A dropped reply closes the connection without sending a single byte.
    EXPECT_TRUE(gone.unread().isEmpty());
    // Waits a short real time only; the reply is held by the test's clock, which has not moved
    // yet.
    EXPECT_FALSE(slow.readReply(20ms));
    clock.advance(5s);
    EXPECT_EQ(slow.readReply()->status, 204);
    clock.advance(1h);
    EXPECT_FALSE(stuck.readReply(20ms));
    // A stalled reply differs from a dropped one in that the connection stays open, even after an
    // hour.
    EXPECT_TRUE(stuck.connected());
}

TEST_F(StandinCloudTest, MediaUploadKeepsTheFileOfASignedInUser)
{
    // The file is the four bytes 0x89, P, N and G, which gives the size checked below. The quotes
    // in its name are escaped with backslashes and must come out as plain quotes.
    const QByteArray body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo \\\"1\\\".png\"\r\n"
        "Content-Type: image/png\r\n\r\n\x89PNG\r\n--XyZ--\r\n";
    // Ends after the length header, without the blank line, so that the second request can add its
    // Authorization header.
    const QByteArray head = "POST /api/v1/media HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=XyZ\r\n"
                            "X-Tenant: demo\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    RawHttpClient client(cloud.port());
    client.send(head + "\r\n" + body);
    EXPECT_EQ(client.readReply()->status, 401);
    client.send(head + "Authorization: Bearer " + demo::kCashierToken + "\r\n\r\n" + body);
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 201) << reply->body.toStdString();
    // Exactly one entry: the upload answered with 401 must have kept nothing.
    ASSERT_EQ(cloud.state().data["media"].size(), 1u);
    EXPECT_EQ(cloud.state().data["media"][0]["file_name"], "logo \"1\".png");
    EXPECT_EQ(cloud.state().data["media"][0]["size"], 4);
}

// Like the real cloud, every route of the restaurant API serves only the
// restaurant the request names; the two restaurants keep apart.
TEST_F(StandinCloudTest, EveryRestaurantRouteChecksTheRestaurantCode)
{
    // Opens a new connection for each call and sends the same token every time, so only the way
    // the restaurant is named differs between the cases.
    const auto ask = [&](const QByteArray& naming) {
        RawHttpClient client(cloud.port());
        client.send("GET /api/v1/accounts/me HTTP/1.1\r\n" + naming + "Authorization: Bearer " +
                    QByteArray(demo::kCashierToken) + "\r\n\r\n");
        return client.readReply();
    };
    // 404 means that no restaurant was found, 401 that one was found but does not know the token.
    // That is why demo's token gives 401 at cedar and 404 at acme.
    const struct {
        const char* what;
        QByteArray naming;
        int status;
    } cases[] = {
        {"demo by header", "X-Tenant: demo\r\n", 200},
        {"demo by host", "Host: demo.tillora.app\r\n", 200},
        {"the header wins over the host", "X-Tenant: demo\r\nHost: cedar.tillora.app\r\n", 200},
        {"demo's token at the second restaurant", "X-Tenant: cedar\r\n", 401},
        {"an unknown code", "X-Tenant: acme\r\n", 404},
        {"an empty code", "X-Tenant: \r\n", 404},
        {"no code at all", "", 404},
        {"an address names no restaurant", "Host: 127.0.0.1:80\r\n", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = ask(c.naming);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (c.status == 404)
            EXPECT_EQ(reply->body, "{\"message\":\"No restaurant with this code.\"}");
    }
    // The second restaurant answers with its own users.
    RawHttpClient client(cloud.port());
    // The login names cedar in its header, so it must be checked against that restaurant's users
    // and return that restaurant's token.
    const QByteArray login = "{\"identifier\":\"cashier\",\"password\":\"cedar-pass\"}";
    client.send("POST /api/v1/auth/login HTTP/1.1\r\nX-Tenant: cedar\r\nContent-Type: application/json\r\n"
                "Content-Length: " + QByteArray::number(login.size()) + "\r\n\r\n" + login);
    const auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(Json::parse(reply->body.toStdString())["body"]["token"], second::kCashierToken);
    EXPECT_EQ(cloud.state(second::kTenant).data["tenant"]["name"], "Cedar Grill");
    // Outside the restaurant API nothing is checked.
    RawHttpClient photos(cloud.port());
    // This 404 is for the photo itself. The request carries no restaurant code, as the check on
    // the recorded header confirms.
    photos.send("GET /photos/missing.png HTTP/1.1\r\n\r\n");
    EXPECT_EQ(photos.readReply()->status, 404);
    EXPECT_NE(cloud.lastRequest()->header("X-Tenant"), QStringLiteral("demo"));
}

TEST(StandinCloudRecordTest, KeepsOnlyTheLatestRequests)
{
    StandinCloud::Options options;
    options.keptRequests = 3;
    StandinCloud cloud(options);
    ASSERT_TRUE(cloud.start());
    RawHttpClient client(cloud.port());
    for (int i = 1; i <= 5; ++i) {
        client.send("GET /api/v1/n" + QByteArray::number(i) + " HTTP/1.1\r\n\r\n");
        // Each reply is read before the next request goes out, which fixes the order of the
        // record. With three kept out of five, n1 and n2 are dropped and n3 to n5 stay.
        ASSERT_TRUE(client.readReply());
    }
    const auto kept = cloud.requests();
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept.first().path, QStringLiteral("/api/v1/n3"));
    EXPECT_EQ(kept.last().path, QStringLiteral("/api/v1/n5"));
}

TEST_F(StandinCloudTest, ScriptedBodiesComeChunkedTrickledOrStallPartWay)
{
    const Json order{{"id", 7}, {"status", "open"}};
    // The body is 24 bytes long, so pieces of 4 make six chunks before the empty one that ends it.
    const QByteArray whole = QByteArray::fromStdString(order.dump());
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("chunked"), CloudReply::json(200, order).chunked(4));
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("trickled"), CloudReply::json(200, order).trickled(19s));
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("stalled"), CloudReply::json(200, order).stallingAfter(5));

    // The whole body of a chunked reply, chunk by chunk.
    const auto chunks = [](RawHttpClient& client) {
        QList<QByteArray> pieces;
        while (auto piece = client.readChunk()) {
            // An empty chunk marks the regular end of the body. No chunk at all also ends the
            // loop, and the comparison with the whole body then fails.
            if (piece->isEmpty())
                break;
            pieces.append(*piece);
        }
        return pieces;
    };

    RawHttpClient chunked(cloud.port());
    chunked.send("GET /api/v1/chunked HTTP/1.1\r\n\r\n");
    auto head = chunked.readHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->headers.value("Transfer-Encoding"), "chunked");
    EXPECT_EQ(head->headers.value("Content-Type"), "application/json");
    const auto pieces = chunks(chunked);
    EXPECT_EQ(pieces.join(), whole);
    EXPECT_EQ(pieces.first().size(), 4);

    RawHttpClient trickled(cloud.port());
    trickled.send("GET /api/v1/trickled HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(trickled.readHead());
    // The first byte comes without moving the clock; each of the 23 others takes another 19
    // seconds, so the transfer lasts far longer than any single gap.
    QByteArray received = *trickled.readChunk();
    while (received.size() < whole.size()) {
        EXPECT_FALSE(trickled.readChunk(5ms)) << "nothing before its time";
        clock.advance(19s);
        // If a chunk is missing, the "?" still lets the loop reach its end, and the comparison
        // below reports the difference.
        received += trickled.readChunk().value_or("?");
    }
    EXPECT_EQ(received, whole) << "one byte every 19 s";
    EXPECT_EQ(trickled.readChunk(), QByteArray()) << "and the end";

    RawHttpClient stalled(cloud.port());
    stalled.send("GET /api/v1/stalled HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(stalled.readHead());
    // The first five bytes are {"id" and arrive at once.
    EXPECT_EQ(stalled.readChunk(), whole.left(5));
    clock.advance(1h);
    EXPECT_FALSE(stalled.readChunk(20ms)) << "the rest never comes";
    EXPECT_TRUE(stalled.connected());
}

TEST(MultipartFormTest, RefusesBadFraming)
{
    // Refused in turn: another content type, a type without a boundary, and a part that is not
    // closed by the final boundary line.
    EXPECT_FALSE(parseMultipartForm("text/plain", "x"));
    EXPECT_FALSE(parseMultipartForm("multipart/form-data", "--a\r\n"));
    EXPECT_FALSE(parseMultipartForm("multipart/form-data; boundary=a", "--a\r\nContent-Disposition: x\r\n\r\nno end"));
    // The closing boundary alone is a valid form without parts, so the result is present but
    // empty. The boundary may also stand in quotes.
    const auto empty = parseMultipartForm("multipart/form-data; boundary=\"a\"", "--a--\r\n");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
}

TEST(StandinCloudTlsTest, ServesHttpsWithAFreshCertificate)
{
    StandinCloud::Options options;
    options.tls = true;
    StandinCloud cloud(options);
    ASSERT_TRUE(cloud.start());
    EXPECT_TRUE(cloud.origin().startsWith(QStringLiteral("https://127.0.0.1:")));
    EXPECT_FALSE(cloud.certificate().isNull());
    // The client has to speak TLS as well; the 404 shows that a request and its reply made it
    // through the encrypted connection.
    RawHttpClient client(cloud.port(), /*tls=*/true);
    client.send("GET /api/v1/nothing HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.readReply()->status, 404);
}

TEST_F(StandinCloudTest, AnEventStreamReplyCarriesEachEventAsItIsWritten)
{
    // The path is given in full and lies outside /api/v1, so the request needs no restaurant code.
    cloud.routes().add(QStringLiteral("GET"), QStringLiteral("/events/{token}"),
                       [](CloudCall&) { return CloudReply::eventStream(twoSnapshots); });
    RawHttpClient client(cloud.port());
    client.send("GET /events/abc HTTP/1.1\r\nAccept: text/event-stream\r\n\r\n");
    const auto head = client.readHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->headers.value("Content-Type"), "text/event-stream");
    EXPECT_EQ(head->headers.value("Cache-Control"), "no-cache");
    // The first event is readable before the clock moves, so it was sent while the stream was
    // still open and not held until its end.
    EXPECT_EQ(client.readChunk(), "event: cart_snapshot\ndata: {\"items\":[],\"total\":0}\n\n");
    clock.advance(15s);
    EXPECT_EQ(client.readChunk(), ": keep-alive\n");
    clock.advance(15s);
    EXPECT_EQ(client.readChunk(), "event: cart_snapshot\ndata: {\"total\":12.5}\n\n");
    // The stream ends when the coroutine returns, which the client sees as the empty last chunk.
    EXPECT_EQ(client.readChunk(), QByteArray());
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/events/abc")).size(), 1);
}

TEST(ServerSentEventsTest, WritesEventLinesDataLinesAndComments)
{
    // Each line of data gets its own "data: " prefix. LF, CRLF and a lone CR count as one break
    // each, so the second case yields four lines. Empty data still writes one data line.
    const struct {
        QByteArray name;
        QByteArray data;
        QByteArray expected;
    } cases[] = {
        {"cart_snapshot", "{\"a\":1}", "event: cart_snapshot\ndata: {\"a\":1}\n\n"},
        {"message", "one\ntwo\r\nthree\rfour", "event: message\ndata: one\ndata: two\ndata: three\ndata: four\n\n"},
        {"empty", "", "event: empty\ndata: \n\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverSentEvent(c.name, c.data), c.expected) << c.name.toStdString();
    EXPECT_EQ(serverSentComment("ping"), ": ping\n");
    // A line break in a name or comment would start a new field in the stream, so it is refused
    // with an exception. In data it is allowed, because the text is split into lines there.
    EXPECT_THROW(serverSentEvent("cart\ndata: forged", "{}"), std::invalid_argument);
    EXPECT_THROW(serverSentComment("a\rb"), std::invalid_argument);
}
