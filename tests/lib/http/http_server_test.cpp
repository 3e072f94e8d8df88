/*
 * Runs an HttpServer on a local port and talks to it with raw bytes, checking request framing,
 * limits, time-outs, turn-taking, TLS and the replies given for refused or failed requests. The
 * fixture's start() wires the server to echo(), a coroutine that picks its behaviour from the
 * request path and notes what it saw in a shared Seen. Tests move time with the fixture's
 * ManualClock, so a time-out or a slow handler takes no real waiting. The usual order is to send,
 * wait until a server or handler counter shows the request has got far enough, and only then
 * advance the clock. The second half drives a table of refusals through one parameterised test,
 * with and without a custom refusal function.
 */
#include <gtest/gtest.h>

#include <functional>

#include "async/manual_clock.h"
#include "http/http_server.h"
#include "support/raw_http_client.h"
#include "support/run_task.h"
#include "tls/self_signed_certificate.h"

using namespace tillora;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

// What the handler saw, and a handler that echoes the request back.
struct Seen {
    // Filled only by handlers that reach their end, so a request whose handler threw is missing
    // here although `started` counted it.
    QList<HttpRequest> requests;
    int started = 0;
};

// Both parameters are taken by value, so they live in the coroutine's frame and stay valid across
// the sleep, even if the client or the calling lambda is gone by then.
QCoro::Task<HttpResponse> echo(std::shared_ptr<Seen> seen, HttpRequest request)
{
    // Counted before anything can suspend or throw, so a value of 0 proves that the handler was
    // never entered.
    ++seen->started;
    if (request.path() == "/slow")
        co_await sleepFor(1s);
    if (request.path() == "/boom")
        throw std::runtime_error("handler failed");
    // The value is thrown away; the call is made for its failure, since asking for the one value
    // of a header that was sent twice throws.
    if (request.path() == "/single")
        (void)request.headers.value("X-Token");
    HttpResponse response;
    // 16 MiB, far more than the small receive buffer of a client that has stopped reading can
    // take, so the reply stays partly unsent.
    if (request.path() == "/big")
        response.body = QByteArray(16 * 1024 * 1024, 'b');
    // Puts a line break and a second header line inside one value: for `X-Name: a` the value
    // becomes `a`, CR LF, `Set-Cookie: x=1`.
    if (request.path() == "/split")
        response.headers.set("X-Name", request.headers.value("X-Name").value_or(QByteArray()) + "\r\nSet-Cookie: x=1");
    // The echo has the form `METHOD target|body`, so a request without a body gives a reply ending
    // in the bar, as in `GET /one|`. The target is used as received, query included.
    if (response.body.isEmpty())
        response.body = request.method + ' ' + request.target + '|' + request.body;
    response.close = request.path() == "/close";
    response.dropConnection = request.path() == "/drop";
    // Has to come after the last use of `request`, which is moved from here. It also means that a
    // change in `requests.size()` marks the handler as done rather than begun.
    seen->requests.append(std::move(request));
    co_return response;
}

class HttpServerTest : public ::testing::Test {
protected:
    // Must be called before a test uses `server`. Options are handed over at construction, so a
    // test sets them first and passes them in.
    void start(HttpServerOptions options = {})
    {
        // The lambda is not a coroutine itself; it passes its own copy of the shared pointer on to
        // echo(). Were it a coroutine, its captures would belong to the lambda object and not to
        // the suspended frame.
        server = std::make_unique<HttpServer>(
            [seen = seen](HttpRequest request) { return echo(seen, std::move(request)); }, options);
        server->setErrorSink([this](const QString& text) { errors.append(text); });
        ASSERT_TRUE(server->listen());
        ASSERT_NE(server->port(), 0);
    }

    // Declared before `server`, so it is destroyed after it and the clock is still there while the
    // server shuts down.
    ManualClock clock;
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    std::unique_ptr<HttpServer> server;
    // Texts given to the error sink, in the order they were reported. Only start() installs the
    // sink, so a test that builds its own server collects nothing here.
    QStringList errors;
};

}  // namespace

TEST_F(HttpServerTest, ReadsContentLengthAndChunkedBodiesOnOneKeptAliveConnection)
{
    start();
    RawHttpClient client(server->port());
    // Content-Length 9 is the eight characters of `{"a":12}` plus the newline, so the newline must
    // come back in the echo as part of the body.
    client.send("POST /orders HTTP/1.1\r\nHost: x\r\nContent-Length: 9\r\n\r\n{\"a\":12}\n");
    auto first = client.readReply();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body, "POST /orders|{\"a\":12}\n");
    EXPECT_EQ(first->headers.value("Content-Type"), "text/plain; charset=utf-8");

    // The first send ends after a whole chunk but before the end of the body, so the server has to
    // keep its decoding state between reads. The chunks of 3 and 2 bytes join to `abcde`, and the
    // zero chunk completes the request.
    client.send("PUT /chunked HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n");
    client.send("2\r\nde\r\n0\r\n\r\n");
    auto second = client.readReply();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "PUT /chunked|abcde");
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(seen->requests.size(), 2);
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder)
{
    start();
    RawHttpClient client(server->port());
    // All three requests go out in one write, so the server must find each request's end inside a
    // single buffer. The third path makes echo() set `close`, which is why only the last reply is
    // checked for the Connection header.
    client.send("GET /one HTTP/1.1\r\n\r\nGET /two HTTP/1.1\r\n\r\nGET /close HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.readReply()->body, "GET /one|");
    EXPECT_EQ(client.readReply()->body, "GET /two|");
    auto last = client.readReply();
    EXPECT_EQ(last->headers.value("Connection"), "close");
    EXPECT_TRUE(client.waitClosed());
}

TEST_F(HttpServerTest, BodyOverTheCapIsRefusedBeforeTheHandler)
{
    HttpServerOptions options;
    options.limits.maxBodyBytes = 16;
    start(options);
    {
        RawHttpClient client(server->port());
        // Declares 17 bytes against a cap of 16 and sends none of them, so the refusal has to come
        // from the header alone.
        client.send("POST /big HTTP/1.1\r\nContent-Length: 17\r\n\r\n");
        auto reply = client.readReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 413);
        EXPECT_TRUE(client.waitClosed());
    }
    {
        RawHttpClient client(server->port());
        // Chunked framing declares no total. The first chunk size is hexadecimal 10, that is 16
        // bytes, which just fits the cap; the next chunk's single byte makes 17. No closing zero
        // chunk is sent, so the server must refuse while the body is still arriving.
        client.send("POST /big HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789abcdef\r\n1\r\nx\r\n");
        EXPECT_EQ(client.readReply()->status, 413);
        EXPECT_TRUE(client.waitClosed());
    }
    EXPECT_EQ(seen->started, 0);
}

TEST_F(HttpServerTest, TricklingHeadersAreCutOffByTheHeaderTimeout)
{
    HttpServerOptions options;
    options.headerTimeout = 10s;
    start(options);
    RawHttpClient client(server->port());
    // Each byte arrives in time for an idle timer; the limit counts in total.
    for (const char* piece : {"GET", " /", "slowly", " HTTP/1.1\r\n"}) {
        client.send(piece);
        ASSERT_TRUE(waitUntil([&] { return server->connectionsMidRequest() == 1; }));
        clock.advance(3s);
    }
    EXPECT_TRUE(client.connected());
    clock.advance(1s);
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 408);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(seen->started, 0);
}

TEST_F(HttpServerTest, IdleAndSlowBodyConnectionsAreClosed)
{
    HttpServerOptions options;
    options.headerTimeout = 5s;
    options.bodyTimeout = 5s;
    start(options);
    RawHttpClient idle(server->port());
    RawHttpClient slowBody(server->port());
    // Three of the ten declared bytes arrive, which leaves this connection in the body phase,
    // while `idle` has sent nothing at all.
    slowBody.send("POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
    // Two open connections with only one mid-request shows that a silent connection is not counted
    // as having a request under way. Waiting for both counts keeps the clock from moving before
    // the server has seen the clients.
    ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 2 && server->connectionsMidRequest() == 1; }));
    clock.advance(5s);
    EXPECT_TRUE(idle.waitClosed());
    EXPECT_TRUE(slowBody.waitClosed());
    // A client that never began a request is closed without a word; only the one with an
    // unfinished request is told 408.
    EXPECT_TRUE(idle.unread().isEmpty());
    EXPECT_TRUE(slowBody.unread().startsWith("HTTP/1.1 408"));
}

TEST_F(HttpServerTest, RawPathsAndDuplicateHeadersReachTheHandler)
{
    start();
    RawHttpClient client(server->port());
    // The target holds a double slash, an escaped slash, a dot segment and an escaped letter.
    // Decoding or normalising on the way would change at least one of them, and the comparison
    // below would fail.
    client.send("GET /edge/v1/staff//a%2Fb/../%41?x=%20 HTTP/1.1\r\nX-Token: a\r\nX-Token: b\r\n\r\n");
    ASSERT_TRUE(client.readReply());
    ASSERT_EQ(seen->requests.size(), 1);
    EXPECT_EQ(seen->requests[0].target, "/edge/v1/staff//a%2Fb/../%41?x=%20");
    // Looked up in lower case though sent as `X-Token`, so this also checks that names match
    // without regard to case and that repeated values keep their order.
    EXPECT_EQ(seen->requests[0].headers.values("x-token"), (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(seen->requests[0].peerAddress, QHostAddress(QHostAddress::LocalHost));

    // A handler asking for the one value of a repeated header fails, as a 500.
    client.send("GET /single HTTP/1.1\r\nX-Token: a\r\nX-Token: b\r\n\r\n");
    EXPECT_EQ(client.readReply()->status, 500);
    client.send("GET /boom HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.readReply()->status, 500);
    // Two entries for three requests: the first request also repeated `X-Token`, but repetition is
    // only an error once a handler asks for the single value.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("header \"X-Token\" was sent more than once"),
                                   QStringLiteral("handler failed")}));
    // The same connection still serves after two failed handlers, so a 500 from a handler does not
    // end it.
    client.send("GET /after HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.readReply()->body, "GET /after|");
}

TEST_F(HttpServerTest, MalformedRequestGets400AndTheConnectionCloses)
{
    start();
    RawHttpClient client(server->port());
    // A line with no target or version cannot be parsed as a request. The server answers 400 and
    // then closes, and the handler is never started.
    client.send("HELLO\r\n\r\n");
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(seen->started, 0);
}

TEST_F(HttpServerTest, OneAtATimeHoldsTheSecondRequestUntilTheFirstReplyIsOut)
{
    HttpServerOptions options;
    options.oneAtATime = true;
    start(options);
    RawHttpClient slow(server->port());
    RawHttpClient fast(server->port());
    slow.send("GET /slow HTTP/1.1\r\n\r\n");
    // The slow request must hold the turn before the fast one is sent; otherwise the two could
    // arrive in either order and the counts below would mean nothing.
    ASSERT_TRUE(waitUntil([&] { return seen->started == 1; }));
    fast.send("GET /fast HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return server->waitingRequests() == 1; }));
    EXPECT_EQ(seen->started, 1);
    // The clock stands still here, so the slow handler cannot finish, and the second client must
    // get nothing however long it waits.
    EXPECT_FALSE(fast.readReply(50ms));

    // Ends the one-second sleep in echo(). That reply goes out, the turn passes on, and the held
    // request is then handled.
    clock.advance(1s);
    EXPECT_EQ(slow.readReply()->body, "GET /slow|");
    EXPECT_EQ(fast.readReply()->body, "GET /fast|");
    EXPECT_EQ(seen->started, 2);
}

TEST_F(HttpServerTest, WithoutOneAtATimeRequestsOverlap)
{
    start();
    RawHttpClient slow(server->port());
    RawHttpClient fast(server->port());
    slow.send("GET /slow HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return seen->started == 1; }));
    fast.send("GET /fast HTTP/1.1\r\n\r\n");
    // Answered before the clock has moved, while the slow handler is still asleep, which is only
    // possible if the two requests overlap.
    EXPECT_EQ(fast.readReply()->body, "GET /fast|");
    clock.advance(1s);
    EXPECT_EQ(slow.readReply()->body, "GET /slow|");
}

TEST_F(HttpServerTest, OneAtATimeTurnPassesOnWhenTheClientLeavesOrIsDropped)
{
    HttpServerOptions options;
    options.oneAtATime = true;
    start(options);
    {
        RawHttpClient leaving(server->port());
        leaving.send("GET /slow HTTP/1.1\r\n\r\n");
        // Once this holds, the scope ends and the client is destroyed with its handler still
        // asleep, so the turn belongs to a request nobody waits for.
        ASSERT_TRUE(waitUntil([&] { return seen->started == 1; }));
    }
    RawHttpClient dropped(server->port());
    dropped.send("GET /drop HTTP/1.1\r\n\r\n");
    // The new request is queued although the first client has left: the turn stays with the
    // running handler until it ends.
    ASSERT_TRUE(waitUntil([&] { return server->waitingRequests() == 1; }));
    // Lets the abandoned handler finish. The turn goes to `/drop`, whose reply closes the
    // connection without a byte sent, and it must then be free again for `/next`.
    clock.advance(1s);
    EXPECT_TRUE(dropped.waitClosed());
    EXPECT_TRUE(dropped.unread().isEmpty());
    RawHttpClient next(server->port());
    next.send("GET /next HTTP/1.1\r\n\r\n");
    EXPECT_EQ(next.readReply()->body, "GET /next|");
}

TEST_F(HttpServerTest, ExpectContinueGetsTheGoAheadBeforeTheBody)
{
    start();
    RawHttpClient client(server->port());
    // The head announces two bytes and asks for permission to send them. The server has to answer
    // 100 while the body is still owed, so the handler cannot have started yet.
    client.send("POST /up HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
    auto interim = client.readReply();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100);
    EXPECT_EQ(seen->started, 0);
    client.send("ok");
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "POST /up|ok");
}

TEST_F(HttpServerTest, ServesOverTlsWithASelfSignedIdentity)
{
    // Built by hand because start() listens without TLS. No error sink is set, so `errors` stays
    // empty in this test.
    server = std::make_unique<HttpServer>([seen = seen](HttpRequest request) { return echo(seen, std::move(request)); });
    const auto identity = makeSelfSignedIdentity(QStringLiteral("tillora test"), {QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(server->listenSecure(identity.serverConfiguration()));
    RawHttpClient client(server->port(), /*tls=*/true);
    client.send("GET /secure HTTP/1.1\r\n\r\n");
    auto reply = client.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "GET /secure|");
    EXPECT_TRUE(seen->requests[0].secure);
}

TEST_F(HttpServerTest, CloseDropsOpenConnections)
{
    start();
    RawHttpClient client(server->port());
    // The client can be connected before the server has taken the connection on. Waiting for the
    // count makes sure close() has an open connection to drop.
    ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 1; }));
    // Read before close(), so that the second client below tries the very port that was in use.
    const quint16 port = server->port();
    server->close();
    EXPECT_FALSE(server->isListening());
    EXPECT_TRUE(client.waitClosed());
    RawHttpClient refused(port);
    EXPECT_FALSE(refused.connected());
}

namespace {

// The layer's own refusals, each brought about as a client would.
struct RefusalCase {
    using Others = std::vector<std::unique_ptr<RawHttpClient>>;
    const char* name;
    // The status the server picks by default; a custom refusal function receives this number and
    // may answer with another.
    int status;
    std::function<void(HttpServerOptions&)> tune;
    // Readies the server (other clients go in `others`) and gives the client
    // under test, having sent what it sends.
    std::function<std::unique_ptr<RawHttpClient>(HttpServer&, ManualClock&, Others& others)> provoke;
};

// Opens a client and sends the bytes without waiting for the server to read them. A case that
// depends on the server's state has to wait for it separately.
std::unique_ptr<RawHttpClient> sending(const HttpServer& server, const QByteArray& bytes)
{
    auto client = std::make_unique<RawHttpClient>(server.port());
    client->send(bytes);
    return client;
}

const std::vector<RefusalCase>& refusalCases()
{
    using Others = RefusalCase::Others;
    // Built once and shared by both rounds of the test. The lambdas capture nothing and get the
    // server, clock and client list passed in, so no state carries over from one run to the next
    // through the table.
    static const std::vector<RefusalCase> cases{
        {"bad request line", 400, [](HttpServerOptions&) {},
         [](HttpServer& server, ManualClock&, Others&) { return sending(server, "HELLO\r\n\r\n"); }},
        {"body over its cap", 413, [](HttpServerOptions& o) { o.limits.maxBodyBytes = 16; },
         [](HttpServer& server, ManualClock&, Others&) {
             return sending(server, "POST /big HTTP/1.1\r\nContent-Length: 17\r\n\r\n");
         }},
        {"headers over their cap", 431, [](HttpServerOptions& o) { o.limits.maxHeaderBytes = 256; },
         [](HttpServer& server, ManualClock&, Others&) {
             // The value alone is 300 bytes against a cap of 256, so the limit is passed whatever
             // the rest of the head adds.
             return sending(server, "GET / HTTP/1.1\r\nX-Big: " + QByteArray(300, 'a') + "\r\n\r\n");
         }},
        {"header trickling past its time-out", 408, [](HttpServerOptions& o) { o.headerTimeout = 10s; },
         [](HttpServer& server, ManualClock& clock, Others&) {
             // The request line is cut off in the middle and never completed, so nothing but the
             // time-out can end this request.
             auto client = sending(server, "GET /slo");
             // The clock may move only after the server has seen the partial request; otherwise
             // the ten seconds could pass before there is a request to time.
             EXPECT_TRUE(waitUntil([&] { return server.connectionsMidRequest() == 1; }));
             clock.advance(10s);
             return client;
         }},
        {"connection cap", 503, [](HttpServerOptions& o) { o.maxConnections = 1; },
         [](HttpServer& server, ManualClock&, Others& others) {
             // Takes the only place allowed by `maxConnections = 1`. It must be counted as open
             // before the next client connects, or it could be the one refused.
             others.push_back(std::make_unique<RawHttpClient>(server.port()));
             EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 1; }));
             // Sends nothing: the refusal comes from connecting alone.
             return std::make_unique<RawHttpClient>(server.port());
         }},
        {"request bytes held across connections", 503, [](HttpServerOptions& o) { o.maxHeldRequestBytes = 4096; },
         [](HttpServer& server, ManualClock&, Others& others) {
             // Both requests declare 8000 bytes, above the limit of 4096, yet this one must
             // survive. What counts is bytes actually held: 3000 here fit, and the 2000 from the
             // second client bring the total to at least 5000, so the second one is refused.
             others.push_back(sending(server, "POST /a HTTP/1.1\r\nContent-Length: 8000\r\n\r\n" + QByteArray(3000, 'a')));
             EXPECT_TRUE(waitUntil([&] { return server.heldRequestBytes() >= 3000; }));
             return sending(server, "POST /b HTTP/1.1\r\nContent-Length: 8000\r\n\r\n" + QByteArray(2000, 'b'));
         }},
    };
    return cases;
}

// An owner's refusals: JSON with its own header, and an oversized body
// answered as a bad one.
HttpResponse jsonRefusal(int status)
{
    // Status and body differ on purpose: for 413 the reply carries 400 while the JSON still says
    // 413. The test can thus tell the number handed to the function from the one it chose to send.
    HttpResponse reply = HttpResponse::json(status == 413 ? 400 : status,
                                            "{\"error\":\"refused\",\"status\":" + QByteArray::number(status) + "}");
    reply.headers.set("cache-control", "no-store");
    return reply;
}

}  // namespace

TEST_F(HttpServerTest, LayerRefusalsTakeTheOwnersShapeAndStillClose)
{
    for (const bool custom : {false, true}) {
        // Every case gets a fresh server, but `seen` and the clock are shared by the whole test,
        // so the check that no handler started covers all rounds up to that point.
        for (const RefusalCase& c : refusalCases()) {
            SCOPED_TRACE(std::string(c.name) + (custom ? ", custom refusal" : ", default refusal"));
            HttpServerOptions options;
            c.tune(options);
            if (custom)
                options.refusal = jsonRefusal;
            start(options);
            // Holds the helper clients open until the end of the round; destroying them earlier
            // would free the connection slot or the held bytes the case relies on.
            RefusalCase::Others others;
            const auto client = c.provoke(*server, clock, others);
            const auto reply = client->readReply();
            ASSERT_TRUE(reply);
            // Checked for both shapes: an owner's function may change status, headers and body,
            // but the connection is still announced as closing.
            EXPECT_EQ(reply->headers.value("Connection"), "close");
            if (custom) {
                EXPECT_EQ(reply->status, c.status == 413 ? 400 : c.status);
                EXPECT_EQ(reply->headers.value("cache-control"), "no-store");
                EXPECT_EQ(reply->headers.value("Content-Type"), "application/json; charset=utf-8");
                EXPECT_EQ(reply->body, "{\"error\":\"refused\",\"status\":" + QByteArray::number(c.status) + "}");
            } else {
                EXPECT_EQ(reply->status, c.status);
                EXPECT_TRUE(reply->body.isEmpty());
                EXPECT_FALSE(reply->headers.contains("Content-Type"));
                EXPECT_EQ(reply->headers.value("Content-Length"), "0");
            }
            EXPECT_TRUE(client->waitClosed());
            EXPECT_EQ(seen->started, 0);
            // A refusal must hit only the client that caused it, so the clients that filled the
            // cap stay connected.
            for (const auto& other : others)
                EXPECT_TRUE(other->connected());
            // Ends this round's server before the next one is started with other options.
            server.reset();
        }
    }
}

TEST_F(HttpServerTest, AFailedHandlerOrAnUnsendableHeaderIsAnsweredThroughTheRefusalAndTheConnectionKept)
{
    HttpServerOptions options;
    options.refusal = jsonRefusal;
    start(options);
    RawHttpClient client(server->port());
    client.send("GET /boom HTTP/1.1\r\n\r\n");
    auto failed = client.readReply();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_EQ(failed->body, "{\"error\":\"refused\",\"status\":500}");
    // No Connection header means that the connection is kept, unlike the refusals in the table,
    // which close it.
    EXPECT_FALSE(failed->headers.contains("Connection"));

    // A value carrying a line break would have written a header of its own.
    client.send("GET /split HTTP/1.1\r\nX-Name: a\r\n\r\n");
    auto split = client.readReply();
    ASSERT_TRUE(split);
    EXPECT_EQ(split->status, 500);
    // The whole header is discarded along with the handler's reply, not trimmed at the line break:
    // neither the smuggled line nor `X-Name` itself may appear.
    EXPECT_FALSE(split->headers.contains("Set-Cookie"));
    EXPECT_FALSE(split->headers.contains("X-Name"));
    // One report for the handler that threw and one for the header that could not be sent, in that
    // order; the second must name the header.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].contains(QStringLiteral("X-Name"))) << errors[1].toStdString();

    client.send("GET /after HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.readReply()->body, "GET /after|");
}

TEST_F(HttpServerTest, AClientThatHalfClosesAfterItsRequestsStillGetsTheReplies)
{
    start();
    RawHttpClient client(server->port());
    client.send("GET /one HTTP/1.1\r\n\r\nGET /slow HTTP/1.1\r\n\r\n");
    // Only the client's sending side ends here. Both requests are already on their way, and the
    // server must not take the end of input as a reason to drop replies it still owes.
    client.halfClose();
    // Two starts mean that the first request is done and the slow one is asleep, so the clock can
    // be advanced later without missing the sleep.
    ASSERT_TRUE(waitUntil([&] { return seen->started == 2; }));
    const auto first = client.readReply();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, "GET /one|");
    clock.advance(1s);
    const auto second = client.readReply();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body, "GET /slow|");
    // Then the client's end of its side is read, and the connection goes.
    EXPECT_TRUE(client.waitClosed());
}

TEST_F(HttpServerTest, AKeptAliveReplyTheClientNeverReadsIsDroppedAfterTheWriteTimeout)
{
    HttpServerOptions options;
    options.writeTimeout = 30s;
    start(options);
    // A small receive buffer together with stopReading() keeps the 16 MiB reply from draining into
    // the client, so the server's write cannot complete.
    RawHttpClient client(server->port(), false, /*receiveBuffer=*/4096);
    client.stopReading();
    client.send("GET /big HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return seen->requests.size() == 1; }));
    // One second short of the limit the connection must still be there; the further second below
    // makes 30 and it must go. The pair pins the time-out from both sides.
    clock.advance(29s);
    EXPECT_FALSE(waitUntil([&] { return server->openConnections() == 0; }, 50ms));
    clock.advance(1s);
    EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 0; }));
}
