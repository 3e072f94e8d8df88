/*
 * Raw, malformed and half-finished requests go to a running edge over TLS, and the replies are
 * checked for status, JSON error form and, where asked, a closed connection. SetUp starts the
 * edge, pairs one tablet for a bearer token and keeps a picture of the edge's files. The tests
 * compare against that picture or use that token, so both must exist before the first request. The
 * time-out test moves the fixture's clock by hand, so its limits are reached without waiting for
 * them.
 */
#include <QCoreApplication>

#include "edge_server_fixture.h"

using namespace tillora;
using namespace std::chrono_literals;
using test::RawHttpClient;

namespace {

class EdgeBadInputTest : public test::EdgeServerTest {
protected:
    void SetUp() override
    {
        startEdge();
        token = pairTablet().toUtf8();
        // What must stay as it is through every bad request.
        filesBefore = edgeFiles();
    }

    QByteArray token;
    std::map<QString, QByteArray> filesBefore;
};

}  // namespace

TEST_F(EdgeBadInputTest, EachIsAnsweredInTheEdgesFormAndChangesNothing)
{
    // A whole header line with its own CRLF, so that a case can add it once, or twice to double
    // the header.
    const QByteArray bearer = "Authorization: Bearer " + token + "\r\n";
    // The bytes 0xF9 to 0xFF occur nowhere in valid UTF-8. The body is 18 bytes long (9 + 7 + 2),
    // and its case takes Content-Length from size(), so the framing is right and only the text is
    // wrong.
    const QByteArray notUtf8 = "{\"code\":\"\xff\xfe\xfd\xfc\xfb\xfa\xf9\"}";
    struct Case {
        const char* name;
        QByteArray sent;
        int status;
        const char* error;
        bool closes;
    };
    // Cases with closes set leave the connection unusable or refuse the rest of the request, so
    // its end is awaited; for the others nothing is checked about it. The binary line gives its
    // length, 9, because it holds a zero byte that would otherwise end the string. The oversized
    // body declares 2000000 bytes but sends 8, so the 413 has to come from the declared length
    // alone.
    const Case cases[] = {
        {"a garbage request line", "HELLO THERE\r\n\r\n", 400, "bad_request", true},
        {"a request line of binary bytes", QByteArray("\x16\x03\x01\x00\xff\r\n\r\n", 9), 400, "bad_request", true},
        {"an HTTP version we don't speak", "GET /edge/v1/health HTTP/2.0\r\n\r\n", 505, "http_version_not_supported", true},
        {"oversized headers", "GET /edge/v1/health HTTP/1.1\r\nX-Pad: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n", 431,
         "headers_too_large", true},
        {"too many headers", "GET /edge/v1/health HTTP/1.1\r\n" + QByteArray("X-A: b\r\n").repeated(120) + "\r\n", 431,
         "headers_too_large", true},
        {"an oversized body", "POST /edge/v1/pair/claim HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n{\"code\":", 413,
         "body_too_large", true},
        {"a body length that isn't a number", "POST /edge/v1/pair/claim HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", 400,
         "bad_request", true},
        {"a broken chunk", "POST /edge/v1/pair/claim HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400,
         "bad_request", true},
        {"a claim body that isn't UTF-8",
         "POST /edge/v1/pair/claim HTTP/1.1\r\nContent-Length: " + QByteArray::number(notUtf8.size()) + "\r\n\r\n" + notUtf8,
         400, "invalid_body", false},
        {"a doubled authorization", "GET /edge/v1/device/me HTTP/1.1\r\n" + bearer + bearer + "\r\n", 500, "internal",
         false},
        {"a doubled staff session",
         "GET /edge/v1/staff/me HTTP/1.1\r\n" + bearer + "X-Staff-Session: a\r\nX-Staff-Session: a\r\n\r\n", 500,
         "internal", false},
        {"a bad percent escape", "GET /edge/v1/staff/tables/%G1 HTTP/1.1\r\n" + bearer + "\r\n", 404, "not_found", false},
        {"a bad escape outside the prefixes", "GET /edge/v1/%zz HTTP/1.1\r\n" + bearer + "\r\n", 404, "not_found", false},
        {"an encoded ../ towards the devices file",
         "GET /edge/v1/snapshot/..%2Fdevices HTTP/1.1\r\n" + bearer + "\r\n", 404, "not_found", false},
        {"an encoded ../ in the staff path", "GET /edge/v1/staff/..%2F..%2Fdevice/me HTTP/1.1\r\n" + bearer + "\r\n", 404,
         "not_found", false},
        {"dot segments as sent", "GET /edge/v1/orders/../device/me HTTP/1.1\r\n" + bearer + "\r\n", 404, "not_found",
         false},
        {"dot segments before a token", "GET /edge/v1/x/../health/.. HTTP/1.1\r\n\r\n", 401, "unauthorized", false},
    };
    // A new connection for each case, since many of them end theirs.
    for (const auto& c : cases) {
        RawHttpClient client(port, /*tls=*/true);
        ASSERT_TRUE(client.connected()) << c.name;
        client.send(c.sent);
        const auto reply = client.readReply();
        ASSERT_TRUE(reply) << c.name;
        EXPECT_EQ(reply->status, c.status) << c.name << ": " << reply->body.toStdString();
        // The whole body is compared, so an extra key beside "error" fails as well.
        EXPECT_EQ(parseJson(reply->body), (Json{{"error", c.error}})) << c.name << ": " << reply->body.toStdString();
        EXPECT_EQ(reply->headers.value("cache-control"), QByteArray("no-store")) << c.name;
        EXPECT_EQ(reply->headers.value("Content-Type"), QByteArray("application/json; charset=utf-8")) << c.name;
        if (c.closes)
            EXPECT_TRUE(client.waitClosed()) << c.name << ": the connection ends after a refusal";
        EXPECT_TRUE(healthAnswers()) << c.name;
        EXPECT_EQ(edgeFiles(), filesBefore) << c.name << ": nothing on disk changed";
        EXPECT_TRUE(pairing.current() == std::nullopt) << c.name;
    }
    // Still only the tablet that SetUp paired: no claim in the table added a device.
    EXPECT_EQ(devices.devices().size(), 1);
}

TEST_F(EdgeBadInputTest, AClientSendingAByteAtATimeIsAnsweredAndHoldsNobodyUp)
{
    RawHttpClient trickling(port, /*tls=*/true);
    const QByteArray request = "GET /edge/v1/device/me HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    // Events are processed after each byte so that the server, which runs in this process, can
    // read the pieces as they come instead of the whole request at once.
    for (qsizetype i = 0; i < request.size(); ++i) {
        trickling.send(request.mid(i, 1));
        QCoreApplication::processEvents();
        // At the middle byte the request is still incomplete, so this answer can't have waited for
        // it to end.
        if (i == request.size() / 2)
            EXPECT_TRUE(healthAnswers()) << "others are served while it trickles";
    }
    const auto reply = trickling.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(parseJson(reply->body).value_or(Json())["device"]["device_id"],
              toUtf8(devices.devices().value(0).deviceId));
}

TEST_F(EdgeBadInputTest, ASlowClientIsCutOffAtTheReadTimeOuts)
{
    // Headers that never end, and a body that never comes whole.
    RawHttpClient headers(port, /*tls=*/true);
    headers.send("GET /edge/v1/device/me HTTP/1.1\r\nAuthoriz");
    RawHttpClient body(port, /*tls=*/true);
    body.send("POST /edge/v1/pair/claim HTTP/1.1\r\nContent-Length: 40\r\n\r\n{\"code\":");
    // The clock may move only after the edge has had a chance to take in both partial requests;
    // otherwise their waiting time could start after the jump.
    ASSERT_TRUE(test::waitUntil([&] { return server && healthAnswers(); }));

    // 9 s brings no reply and 1 s more brings the 408, so the header limit lies above 9 s and at
    // most at 10 s.
    clock.advance(9s);
    EXPECT_FALSE(headers.readReply(100ms)) << "still within the header time-out";
    clock.advance(1s);
    const auto headersCut = headers.readReply();
    ASSERT_TRUE(headersCut);
    EXPECT_EQ(headersCut->status, 408);
    EXPECT_EQ(parseJson(headersCut->body), (Json{{"error", "request_timeout"}}));
    EXPECT_TRUE(headers.waitClosed());
    EXPECT_FALSE(body.readReply(100ms)) << "a body has longer";

    // The body has now waited 10 + 20 = 30 s. It had no reply at 10 s, which shows that its limit
    // is separate from that of the headers.
    clock.advance(20s);
    const auto bodyCut = body.readReply();
    ASSERT_TRUE(bodyCut);
    EXPECT_EQ(bodyCut->status, 408);
    EXPECT_EQ(parseJson(bodyCut->body), (Json{{"error", "request_timeout"}}));
    EXPECT_TRUE(body.waitClosed());
    EXPECT_TRUE(healthAnswers());
    EXPECT_EQ(edgeFiles(), filesBefore);
}
