#include <gtest/gtest.h>

#include "async/manual_clock.h"
#include "cloud/multipart_form.h"
#include "cloud/server_sent_events.h"
#include "cloud/standin_cloud.h"
#include "lib/http/raw_http_client.h"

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
    co_await stream->wait(15s);
    events.keepAlive();
    co_await stream->wait(15s);
    events.send("cart_snapshot", Json{{"total", 12.5}});
}

class StandinCloudTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cloud.start()) << cloud.errorString().toStdString(); }

    ManualClock clock;
    StandinCloud cloud;
};
}  // namespace

TEST_F(StandinCloudTest, RecordsEveryRequestAndAnswersUnknownPathsWith404)
{
    RawHttpClient client(cloud.port());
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
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("orders/7"), CloudReply::json(503, Json{{"message", "busy"}}), 2);
    RawHttpClient client(cloud.port());
    for (int status : {503, 503, 200}) {
        client.send("GET /api/v1/orders/7 HTTP/1.1\r\n\r\n");
        EXPECT_EQ(client.readReply()->status, status);
    }
    client.send("GET /api/v1/orders/a%2Fb HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.readReply()->body, "{\"id\":\"a/b\"}");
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
    slow.send("GET /api/v1/slow HTTP/1.1\r\n\r\n");
    gone.send("GET /api/v1/gone HTTP/1.1\r\n\r\n");
    stuck.send("GET /api/v1/stuck HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return cloud.requests().size() == 3; }));
    EXPECT_TRUE(gone.waitClosed());
    EXPECT_TRUE(gone.unread().isEmpty());
    EXPECT_FALSE(slow.readReply(20ms));
    clock.advance(5s);
    EXPECT_EQ(slow.readReply()->status, 204);
    clock.advance(1h);
    EXPECT_FALSE(stuck.readReply(20ms));
    EXPECT_TRUE(stuck.connected());
}

TEST_F(StandinCloudTest, MediaUploadKeepsTheFileOfASignedInUser)
{
    const QByteArray body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"logo \\\"1\\\".png\"\r\n"
        "Content-Type: image/png\r\n\r\n\x89PNG\r\n--XyZ--\r\n";
    const QByteArray head = "POST /api/v1/media HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=XyZ\r\n"
                            "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    RawHttpClient client(cloud.port());
    client.send(head + "\r\n" + body);
    EXPECT_EQ(client.readReply()->status, 401);
    client.send(head + "Authorization: Bearer " + demo::kCashierToken + "\r\n\r\n" + body);
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 201) << reply->body.toStdString();
    ASSERT_EQ(cloud.state().data["media"].size(), 1u);
    EXPECT_EQ(cloud.state().data["media"][0]["file_name"], "logo \"1\".png");
    EXPECT_EQ(cloud.state().data["media"][0]["size"], 4);
}

TEST(MultipartFormTest, RefusesBadFraming)
{
    EXPECT_FALSE(parseMultipartForm("text/plain", "x"));
    EXPECT_FALSE(parseMultipartForm("multipart/form-data", "--a\r\n"));
    EXPECT_FALSE(parseMultipartForm("multipart/form-data; boundary=a", "--a\r\nContent-Disposition: x\r\n\r\nno end"));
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
    RawHttpClient client(cloud.port(), /*tls=*/true);
    client.send("GET /api/v1/nothing HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.readReply()->status, 404);
}

TEST_F(StandinCloudTest, AnEventStreamReplyCarriesEachEventAsItIsWritten)
{
    cloud.routes().add(QStringLiteral("GET"), QStringLiteral("/events/{token}"),
                       [](CloudCall&) { return CloudReply::eventStream(twoSnapshots); });
    RawHttpClient client(cloud.port());
    client.send("GET /events/abc HTTP/1.1\r\nAccept: text/event-stream\r\n\r\n");
    const auto head = client.readHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->headers.value("Content-Type"), "text/event-stream");
    EXPECT_EQ(head->headers.value("Cache-Control"), "no-cache");
    EXPECT_EQ(client.readChunk(), "event: cart_snapshot\ndata: {\"items\":[],\"total\":0}\n\n");
    clock.advance(15s);
    EXPECT_EQ(client.readChunk(), ": keep-alive\n");
    clock.advance(15s);
    EXPECT_EQ(client.readChunk(), "event: cart_snapshot\ndata: {\"total\":12.5}\n\n");
    EXPECT_EQ(client.readChunk(), QByteArray());
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/events/abc")).size(), 1);
}

TEST(ServerSentEventsTest, WritesEventLinesDataLinesAndComments)
{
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
    EXPECT_THROW(serverSentEvent("cart\ndata: forged", "{}"), std::invalid_argument);
    EXPECT_THROW(serverSentComment("a\rb"), std::invalid_argument);
}
