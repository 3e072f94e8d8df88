/*
 * Checks replies whose body is written piece by piece through an HttpStream after the head has
 * gone out. route() maps a path to one of several writer coroutines and hands it to the server as
 * the response's `writeBody`; each writer records its progress in a shared Writers. The tests read
 * the head and chunks from a raw client, advance a ManualClock to wake the writers, and compare
 * the counters with what reached the wire. They cover normal endings, clients that leave or stop
 * reading, a writer that throws, HTTP/1.0, HEAD, and a stream that holds the one-at-a-time turn.
 */
#include <gtest/gtest.h>

#include "async/manual_clock.h"
#include "http/http_server.h"
#include "support/raw_http_client.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

// What the body writers did, for the tests to look at.
struct Writers {
    // Goes up when a writer begins to run, not when its response is made, so it stays 0 if the
    // server never asks for the body.
    int started = 0;
    // Reached only when a writer runs to its end; one that throws leaves it unchanged.
    int ended = 0;
    int writes = 0;          // writes that went out
    int refusedWrites = 0;   // writes answered false
    int peerGoneSignals = 0;
    // Highest backlog seen right after an accepted write, in bytes; only flood() measures it.
    qint64 mostUnsent = 0;
};

// 64 KiB, so four pieces make up the 256 KiB cap that the slow-reader test sets.
const QByteArray kFloodPiece(64 * 1024, 'f');

// Each writer calls this before its first write, so that the peerGone signal is being counted by
// the time a client could leave.
void watch(const std::shared_ptr<Writers>& writers, const std::shared_ptr<HttpStream>& stream)
{
    ++writers->started;
    // The slot holds its own reference to the counters, so a late signal still has somewhere to
    // count even after the writer has returned.
    QObject::connect(stream.get(), &HttpStream::peerGone, [writers] { ++writers->peerGoneSignals; });
}

void count(Writers& writers, bool written)
{
    // The parentheses make the increment apply to whichever counter was chosen.
    ++(written ? writers.writes : writers.refusedWrites);
}

// Three events ten seconds apart, then the end of the body.
QCoro::Task<> threeEvents(std::shared_ptr<Writers> writers, std::shared_ptr<HttpStream> stream)
{
    watch(writers, stream);
    for (int i = 0; i < 3; ++i) {
        count(*writers, stream->write("event " + QByteArray::number(i) + "\n\n"));
        // There is a wait after the last event too, so the body ends at 30 seconds rather than at
        // 20. Tests rely on that gap to see the third event arrive while the writer has not ended.
        co_await stream->wait(10s);
    }
    ++writers->ended;
}

// One piece a second for as long as the client stays.
QCoro::Task<> everySecond(std::shared_ptr<Writers> writers, std::shared_ptr<HttpStream> stream)
{
    watch(writers, stream);
    while (stream->isOpen()) {
        count(*writers, stream->write("tick\n"));
        // The wait also ends early when the client goes. isOpen() is then false and the loop is
        // left without another write.
        co_await stream->wait(1s);
    }
    ++writers->ended;
}

// Sleeps on the clock, not on the stream, so it writes after the client has
// gone: the write must find the connection gone, not freed.
QCoro::Task<> writesAfterSleeping(std::shared_ptr<Writers> writers, std::shared_ptr<HttpStream> stream)
{
    watch(writers, stream);
    count(*writers, stream->write("first\n"));
    co_await sleepFor(1s);
    // The shared pointer keeps the stream object alive although its connection has gone, so this
    // call is valid and answers false.
    count(*writers, stream->write("second\n"));
    ++writers->ended;
}

// Writes as fast as it can, without waiting, until the stream refuses.
QCoro::Task<> flood(std::shared_ptr<Writers> writers, std::shared_ptr<HttpStream> stream)
{
    watch(writers, stream);
    // The bound lets the coroutine end even if no write is ever refused: 4096 pieces of 64 KiB are
    // 256 MiB, far above the cap in use.
    for (int i = 0; i < 4096; ++i) {
        const bool written = stream->write(kFloodPiece);
        count(*writers, written);
        if (!written)
            break;
        // Taken after accepted writes only, so the refused piece does not enter the measured
        // backlog.
        writers->mostUnsent = std::max(writers->mostUnsent, stream->unsentBytes());
    }
    ++writers->ended;
    // Nothing is awaited in this function, so this statement is what makes it a coroutine. The
    // whole loop runs without giving the event loop a turn.
    co_return;
}

QCoro::Task<> breaksHalfway(std::shared_ptr<Writers> writers, std::shared_ptr<HttpStream> stream)
{
    watch(writers, stream);
    count(*writers, stream->write("half"));
    co_await stream->wait(1s);
    // Thrown after the head and one chunk have gone out, when it is too late to answer with an
    // error status.
    throw std::runtime_error("cart feed failed");
}

using BodyWriter = QCoro::Task<> (*)(std::shared_ptr<Writers>, std::shared_ptr<HttpStream>);

// Returns the head at once; the body is produced later, when the server calls `writeBody`. A path
// that is not in the table gets a plain JSON reply, which the tests use to check that a connection
// still works after a stream.
QCoro::Task<HttpResponse> route(std::shared_ptr<Writers> writers, HttpRequest request)
{
    static const std::map<QByteArray, BodyWriter> streams{
        {"/events", threeEvents},          {"/forever", everySecond}, {"/sleeper", writesAfterSleeping},
        {"/flood", flood},                 {"/broken", breaksHalfway},
    };
    const auto found = streams.find(request.path());
    if (found == streams.end())
        co_return HttpResponse::json(200, "{\"plain\":true}");
    HttpResponse response;
    response.headers.set("Content-Type", "text/event-stream");
    response.headers.set("Cache-Control", "no-cache");
    const BodyWriter writer = found->second;
    // The lambda only starts the writer and returns its task. The counters and the stream are
    // passed by value into the writer's frame, so the writer does not depend on this lambda
    // staying alive.
    response.writeBody = [writers, writer](std::shared_ptr<HttpStream> stream) {
        return writer(writers, std::move(stream));
    };
    co_return response;
}

class HttpStreamTest : public ::testing::Test {
protected:
    // The handler keeps its own reference to `writers`. A test that wants fresh counters must
    // therefore assign to the object and not replace the pointer, or the handler would go on
    // counting in the old one.
    void start(HttpServerOptions options = {})
    {
        server = std::make_unique<HttpServer>(
            [writers = writers](HttpRequest request) { return route(writers, std::move(request)); }, options);
        server->setErrorSink([this](const QString& text) { errors.append(text); });
        ASSERT_TRUE(server->listen());
    }

    ManualClock clock;
    std::shared_ptr<Writers> writers = std::make_shared<Writers>();
    std::unique_ptr<HttpServer> server;
    QStringList errors;
};

}  // namespace

TEST_F(HttpStreamTest, EachPieceArrivesWhenWrittenAndTheConnectionIsKeptAfterTheLastChunk)
{
    start();
    RawHttpClient client(server->port());
    client.send("GET /events HTTP/1.1\r\nAccept: text/event-stream\r\n\r\n");
    const auto head = client.readHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->headers.value("Transfer-Encoding"), "chunked");
    EXPECT_EQ(head->headers.value("Content-Type"), "text/event-stream");
    // A chunked body has no length known in advance, and the absence of a Connection header means
    // the connection stays open after the body.
    EXPECT_FALSE(head->headers.contains("Content-Length"));
    EXPECT_FALSE(head->headers.contains("Connection"));

    EXPECT_EQ(client.readChunk(), "event 0\n\n");
    EXPECT_FALSE(client.readChunk(50ms));  // the next one is not written yet
    clock.advance(10s);
    EXPECT_EQ(client.readChunk(), "event 1\n\n");
    clock.advance(10s);
    EXPECT_EQ(client.readChunk(), "event 2\n\n");
    // The third event has been read but the writer is still in its last wait; another ten seconds
    // end the body.
    EXPECT_EQ(writers->ended, 0);
    clock.advance(10s);
    EXPECT_EQ(client.readChunk(), QByteArray());  // the last chunk
    EXPECT_EQ(writers->ended, 1);

    // Proves that the last chunk really closed the body: a framing slip would leave bytes that
    // spoil this reply or remain unread after it.
    client.send("GET /plain HTTP/1.1\r\n\r\n");
    const auto next = client.readReply();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, "{\"plain\":true}");
    EXPECT_TRUE(client.unread().isEmpty());
}

TEST_F(HttpStreamTest, AClientLeavingMidStreamEndsTheWritersLoopAtOnce)
{
    start();
    // The client leaves once by an ordinary close, through its destructor, and once by abort().
    // The writer must notice both, and one server serves both rounds.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        *writers = Writers{};
        {
            RawHttpClient client(server->port());
            client.send("GET /forever HTTP/1.1\r\n\r\n");
            ASSERT_TRUE(client.readHead());
            EXPECT_EQ(client.readChunk(), "tick\n");
            if (reset)
                client.abort();
        }
        // No time passes: the writer learns from the connection, not at its next tick.
        ASSERT_TRUE(waitUntil([&] { return writers->ended == 1; }));
        // One write and no refusal: the writer left its loop through isOpen() and did not have to
        // run into a failed write first.
        EXPECT_EQ(writers->writes, 1);
        EXPECT_EQ(writers->refusedWrites, 0);
        ASSERT_TRUE(waitUntil([&] { return writers->peerGoneSignals == 1; }));
        EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 0; }));
    }
}

TEST_F(HttpStreamTest, AWriteAfterTheConnectionIsGoneIsRefusedWithoutTouchingIt)
{
    start();
    {
        RawHttpClient client(server->port());
        client.send("GET /sleeper HTTP/1.1\r\n\r\n");
        ASSERT_TRUE(client.readHead());
        EXPECT_EQ(client.readChunk(), "first\n");
        client.abort();
    }
    // The connection must be gone before the clock moves, because the second write is meant to
    // meet a stream without one.
    ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 0; }));
    // Let the connection object be deleted before the writer wakes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Wakes the writer from sleepFor(), which, unlike the stream's own wait, does not end when the
    // client goes.
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return writers->ended == 1; }));
    EXPECT_EQ(writers->writes, 1);
    EXPECT_EQ(writers->refusedWrites, 1);
}

TEST_F(HttpStreamTest, AReaderThatFallsBehindTheCapIsDroppedAndTheWriterTold)
{
    HttpServerOptions options;
    // Room for four pieces of flood(). How many are accepted in all also depends on what the
    // system's socket buffers take, so the test does not fix the number of writes.
    options.maxUnsentStreamBytes = 256 * 1024;
    start(options);
    RawHttpClient client(server->port(), false, /*receiveBuffer=*/4096);
    client.stopReading();
    client.send("GET /flood HTTP/1.1\r\n\r\n");
    // The writer can end only by a refused write or by running through all its pieces; the two
    // checks below show that it was the refusal.
    ASSERT_TRUE(waitUntil([&] { return writers->ended == 1; }));
    EXPECT_EQ(writers->refusedWrites, 1);
    EXPECT_LT(writers->writes, 4096);
    EXPECT_LE(writers->mostUnsent, options.maxUnsentStreamBytes);
    EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 0; }));
}

// HTTP/1.0 has no chunked coding, so the body goes out bare and only the close of the connection
// tells the client where it ends.
TEST_F(HttpStreamTest, AnHttp10ClientGetsTheBodyAsItIsEndedByTheClose)
{
    start();
    RawHttpClient client(server->port());
    client.send("GET /events HTTP/1.0\r\n\r\n");
    const auto head = client.readHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_FALSE(head->headers.contains("Transfer-Encoding"));
    EXPECT_FALSE(head->headers.contains("Content-Length"));
    EXPECT_EQ(head->headers.value("Connection"), "close");
    // The counter goes up just before the writer begins its wait, with no suspension in between.
    // Once it is seen, the wait is running and the clock can be advanced without being too early.
    ASSERT_TRUE(waitUntil([&] { return writers->writes == 1; }));
    clock.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return writers->writes == 2; }));
    clock.advance(10s);
    ASSERT_TRUE(waitUntil([&] { return writers->writes == 3; }));
    clock.advance(10s);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_EQ(client.unread(), "event 0\n\nevent 1\n\nevent 2\n\n");
}

TEST_F(HttpStreamTest, HeadOnAStreamingRouteSendsTheHeadAloneAndKeepsTheConnection)
{
    start();
    RawHttpClient client(server->port());
    client.send("HEAD /events HTTP/1.1\r\n\r\n");
    const auto head = client.readHead();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // HEAD gets the headers that GET would get, but no chunk follows, so the next reply must start
    // right after this head. The writer is not started at all.
    EXPECT_EQ(head->headers.value("Transfer-Encoding"), "chunked");
    client.send("GET /plain HTTP/1.1\r\n\r\n");
    const auto next = client.readReply();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, "{\"plain\":true}");
    EXPECT_EQ(writers->started, 0);
}

TEST_F(HttpStreamTest, AWriterThatThrowsCutsTheBodyShort)
{
    start();
    RawHttpClient client(server->port());
    client.send("GET /broken HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(client.readHead());
    EXPECT_EQ(client.readChunk(), "half");
    clock.advance(1s);
    EXPECT_TRUE(client.waitClosed());
    EXPECT_TRUE(client.unread().isEmpty());  // no last chunk: the body is not whole
    // The exception cannot be reported to the client any more, so its text goes to the error sink.
    EXPECT_EQ(errors, QStringList{QStringLiteral("cart feed failed")});
}

TEST_F(HttpStreamTest, OneAtATimeAStreamHoldsTheTurnUntilItsBodyEnds)
{
    HttpServerOptions options;
    options.oneAtATime = true;
    start(options);
    RawHttpClient streaming(server->port());
    RawHttpClient next(server->port());
    streaming.send("GET /events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(streaming.readHead());
    // Seeing the first event shows that the stream has the turn before the second request is sent.
    EXPECT_EQ(streaming.readChunk(), "event 0\n\n");
    next.send("GET /plain HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return server->waitingRequests() == 1; }));
    // Steps to 10 and 20 seconds, where the second and third events are written. The other client
    // must still get nothing, as sending the head or a piece does not give up the turn.
    for (int written = 2; written <= 3; ++written) {
        clock.advance(10s);
        ASSERT_TRUE(waitUntil([&] { return writers->writes == written; }));
        EXPECT_FALSE(next.readReply(20ms));
    }
    // At 30 seconds the writer returns, the body ends, and the waiting request is handled.
    clock.advance(10s);
    const auto reply = next.readReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(writers->ended, 1);
}
