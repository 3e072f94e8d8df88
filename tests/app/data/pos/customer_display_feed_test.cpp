/*
 * Drives a customer display feed over real HTTP against a cloud running in the same process, with
 * time moved by hand. Tests change a cart in the cloud's state or script replies, then check the
 * snapshots handed to the callback, the requests the cloud recorded and the text of the
 * diagnostics log. Network traffic needs the event loop, so results are awaited with waitUntil or
 * runTask, while waits between connections pass only when the clock is advanced. The later tests
 * reach the same feed through a state container, where a listener keeps the stream alive and
 * dropping it ends the stream.
 */
#include "data/pos/customer_display_feed.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "async/manual_clock.h"
#include "cloud/cart_endpoints.h"
#include "cloud/customer_display_endpoints.h"
#include "cloud/standin_cloud.h"
#include "data/diagnostics.h"
#include "data/locale_store.h"
#include "data/tenant_slug.h"
#include "support/raw_http_client.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

const QString kGet = QStringLiteral("GET");
const std::string kToken = "till-cart-1";

// The stand-in cart: one line of the demo's Classic Burger added, as the
// register would.
void addBurger(StandinCloud& cloud, const std::string& token)
{
    cart_state::cartView(cloud.state(), token);
    auto& lines = cloud.state().data["carts"][token]["lines"];
    // Ids count up from the lines already there, L1 then L2, which stays unique as long as no line
    // is taken out in between.
    lines.push_back(Json{{"id", "L" + std::to_string(lines.size() + 1)},
                         {"product_id", 1},
                         {"qty", 1},
                         {"options", Json::object()},
                         {"note", nullptr},
                         {"is_takeaway", false},
                         {"price_override", nullptr}});
    // The line was written straight into the state, so the open streams have to be told. The tests
    // wait for exactly one more snapshot after this call.
    customer_display::cartChanged(cloud.state(), token);
}

// Owns the cloud, the clock and the list the callbacks fill. Streams are locals of the test
// bodies, so they are destroyed before these members and no callback can reach a list that is
// gone.
class CustomerDisplayFeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a cloud
        // that is not listening.
        ASSERT_TRUE(cloud.start());
        feed = CustomerDisplayFeed(cloud.apiBaseUrl(), QStringLiteral("ar"));
        // The role decides the log's file name: this one writes the display log that log() reads,
        // while the register's role uses another file.
        Diagnostics::init(DiagnosticsRole::customerDisplay);
    }
    // Diagnostics are global to the process, and without the reset the next test would start with
    // this one's role.
    void TearDown() override { Diagnostics::resetForTesting(); }

    // Takes the token already percent-encoded, because the recorded path is compared as it was
    // sent. kToken needs no encoding, so it can serve as the default.
    QString streamPath(const QString& encodedToken = QString::fromStdString(kToken)) const
    {
        return QStringLiteral("/api/v1/pos/customer/viewer/") + encodedToken;
    }
    // A running total of stream requests for kToken, ended connections included. Tests therefore
    // compare it with an earlier count or with the number expected since the start, not with the
    // number open now.
    qsizetype connections() const { return cloud.requestsTo(kGet, streamPath()).size(); }
    // A log file that does not exist reads as empty text, so comparing with QString() covers both
    // "no file" and "nothing written".
    QString log() const
    {
        const auto contents = folder.contents(QStringLiteral("tillora-display-diagnostics.log"));
        return contents ? QString::fromUtf8(*contents) : QString();
    }

    // The next connection comes exactly `wait` after the last one ended:
    // not a millisecond before.
    void expectNextConnectionAfter(const CustomerDisplayStream& stream, Clock::Duration wait)
    {
        // The wait is counted from the end of the connection. Advancing the clock while it is
        // still open would use up time before the retry is due and spoil the measurement.
        ASSERT_TRUE(waitUntil([&] { return !stream.connected(); }));
        const qsizetype before = connections();
        // For a wait of 4 s this moves 3999 ms, checks that nothing was asked, then moves the last
        // millisecond. The two steps together pin the wait exactly.
        clock.advance(wait - 1ms);
        // Gives a retry that came due too early the chance to run before the count is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(connections(), before) << "already before " << wait.count() << " ms";
        clock.advance(1ms);
        EXPECT_TRUE(waitUntil([&] { return connections() == before + 1; })) << "not after " << wait.count() << " ms";
    }

    DecidedSupportFolder folder;
    // Declared before the cloud and the feed, so it is destroyed after both. It drives the feed's
    // waits and also the cloud's keep-alive.
    ManualClock clock;
    StandinCloud cloud;
    // Made once the cloud listens, so it knows the port.
    CustomerDisplayFeed feed{QString(), QString()};
    std::vector<Json> received;
};

TEST_F(CustomerDisplayFeedTest, AsksWithTheTokenAsOnePathSegmentAndNoSharedHeaders)
{
    // Each pair is a raw token and its one path segment. In the second, an unescaped slash would
    // split the segment and "?" or "#" would end the path. In the third the percent sign itself is
    // escaped, giving %252E, so the text decodes back to "%2E%2E" and not to two dots. The fourth
    // shows that leading dots are harmless when more follows. The Arabic token is escaped byte by
    // byte from UTF-8, five letters giving ten escapes.
    const std::vector<std::pair<QString, QString>> tokens = {
        {"till-cart-1", "till-cart-1"},
        {"a/b ?#%", "a%2Fb%20%3F%23%25"},
        {"%2E%2E", "%252E%252E"},
        {"..x", "..x"},
        {QStringLiteral("كاشير"), "%D9%83%D8%A7%D8%B4%D9%8A%D8%B1"},
    };
    for (const auto& [token, encoded] : tokens) {
        SCOPED_TRACE(token.toStdString());
        // Forgets the requests of the previous token, so that front() below is the stream request
        // of this one.
        cloud.clearRequests();
        auto stream = feed.watch(token, [](Json) {});
        ASSERT_TRUE(waitUntil([&] { return !cloud.requests().isEmpty(); }));
        const CloudRequest request = cloud.requests().front();
        EXPECT_EQ(request.method, kGet);
        EXPECT_EQ(request.path, streamPath(encoded));
        EXPECT_EQ(request.query, QStringLiteral("locale=ar"));
        EXPECT_EQ(request.header("Accept"), QStringLiteral("text/event-stream"));
        // The check is against nullopt, so a shared header sent with an empty value would fail
        // too.
        for (const char* shared : {"Authorization", "X-Tenant", "X-Tillora-Client", "X-Tillora-Locale"})
            EXPECT_EQ(request.header(shared), std::nullopt) << shared;
        // Ends the stream before the list is cleared, since the promotions check below expects
        // exactly one request.
        stream->cancel();

        cloud.clearRequests();
        runTask(feed.promotions(token));
        ASSERT_EQ(cloud.requests().size(), 1);
        const CloudRequest promotions = cloud.requests().front();
        EXPECT_EQ(promotions.path, streamPath(encoded) + QStringLiteral("/promotions"));
        EXPECT_EQ(promotions.query, QStringLiteral("locale=ar"));
        EXPECT_EQ(promotions.header("Accept"), QStringLiteral("application/json"));
        for (const char* shared : {"Authorization", "X-Tenant", "X-Tillora-Client", "X-Tillora-Locale"})
            EXPECT_EQ(promotions.header(shared), std::nullopt) << shared;
    }

    // No encoding keeps "." and ".." from naming the folder above: nothing
    // is asked for them.
    cloud.clearRequests();
    for (const QString token : {QStringLiteral("."), QStringLiteral("..")}) {
        // For these tokens watch still returns a stream object that can be asked and destroyed; it
        // just does not connect. The promotions call answers with an empty list instead of
        // failing.
        auto stream = feed.watch(token, [](Json) {});
        EXPECT_FALSE(stream->connected());
        EXPECT_EQ(runTask(feed.promotions(token)), std::vector<Json>{});
    }
    // Runs the loop once so that a request queued by the calls above would reach the count.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cloud.requests().isEmpty());
}

TEST_F(CustomerDisplayFeedTest, HandsOnEachSnapshotOfTheCartInOrder)
{
    auto stream = feed.watch(QString::fromStdString(kToken), [&](Json snapshot) { received.push_back(snapshot); });
    // The cart as it stands when the stream opens, then after each change.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0]["items"], Json::array());
    addBurger(cloud, kToken);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1]["items"][0]["item"]["name"], "Classic Burger");
    EXPECT_EQ(received[1]["quantity"], 1);
    // Bytes as they come, in any pieces, with comments between.
    customer_display::sendRaw(cloud.state(), kToken, ": note\r\nevent: cart_snap");
    // The event name is cut inside "cart_snapshot" and the JSON between its key and its value, so
    // the reader has to keep partial lines across reads. The comment line yields nothing, and the
    // snapshot is handed on once the blank line "\r\n\r\n" closes the event.
    customer_display::sendRaw(cloud.state(), kToken, "shot\r\ndata: {\"n\":");
    customer_display::sendRaw(cloud.state(), kToken, "3}\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received[2], Json({{"n", 3}}));
    // One connection carried all three snapshots, so neither the changes nor the split bytes
    // caused a reconnect.
    EXPECT_EQ(connections(), 1);
    EXPECT_EQ(log(), QString());
}

// The register's own calls, as they go over the wire.
std::optional<RawReply> sendToCart(StandinCloud& standin, const QByteArray& method, const QByteArray& path,
                                   const QByteArray& body = {})
{
    RawHttpClient client(standin.port());
    // Content-Length comes from the body's byte count and is 0 for the default empty body, so the
    // GET below uses the same request text as the POST.
    client.send(method + " /api/v1/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tenant: demo\r\nAuthorization: Bearer " +
                demo::kCashierToken + "\r\nContent-Type: application/json\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
    return client.readReply();
}

TEST_F(CustomerDisplayFeedTest, AnOrderMadeFromTheCartEmptiesTheBasketAndAnEditFillsItAgain)
{
    auto stream = feed.watch(QString::fromStdString(kToken), [&](Json snapshot) { received.push_back(snapshot); });
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    addBurger(cloud, kToken);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));

    const QByteArray token = QByteArray::fromStdString(kToken);
    // The path names the cart by the token the display watches, which is why making the order
    // shows on the open stream.
    const auto made = sendToCart(cloud, "POST", "orders/" + token,
                                 R"({"uuid":"u-1","submit_action":"send_to_kitchen","type":"takeaway"})");
    ASSERT_TRUE(made);
    ASSERT_EQ(made->status, 201) << made->body.toStdString();
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; })) << "the display hears of the emptied cart";
    EXPECT_EQ(received[2]["items"], Json::array());
    EXPECT_EQ(received[2]["quantity"], 0);

    // If the reply is not JSON, value_or gives a null value, its "id" is null too, and get throws.
    // The test then fails here instead of asking for a wrong order.
    const QByteArray orderId = QByteArray::number(parseJson(made->body).value_or(Json())["id"].get<qint64>());
    // Opening the order for editing loads its lines back into the cart of the same token, so the
    // display gets its fourth snapshot without reconnecting.
    const auto edited = sendToCart(cloud, "GET", "orders/" + token + "/" + orderId + "/edit");
    ASSERT_TRUE(edited);
    ASSERT_EQ(edited->status, 200);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 4; })) << "and of the order loaded into it to edit";
    EXPECT_EQ(received[3]["items"][0]["item"]["name"], "Classic Burger");
}

// Waits in whole seconds: 2 after a connection that delivered, else doubled
// from where they stand (4, 8, 16, 32), then 30 for ever.
TEST_F(CustomerDisplayFeedTest, WaitsAfterEmptyAndDeliveringConnectionsOnTheClock)
{
    EXPECT_EQ(CustomerDisplayFeed::nextWait(2s, false), 4s);
    // 32 s is longer than the 30 s that follow it, so a plain "double, at most 30" would not pass:
    // 16 gives 32, 32 gives 30 and 30 stays.
    EXPECT_EQ(CustomerDisplayFeed::nextWait(16s, false), 32s);
    EXPECT_EQ(CustomerDisplayFeed::nextWait(32s, false), 30s);
    EXPECT_EQ(CustomerDisplayFeed::nextWait(30s, false), 30s);
    EXPECT_EQ(CustomerDisplayFeed::nextWait(30s, true), 2s);

    // Six refusals are queued for the stream path. Each connection uses one up, and after that the
    // cloud's own route answers.
    cloud.script(kGet, streamPath(), CloudReply::json(404, Json{{"message", "Not found."}}), 6);
    auto stream = feed.watch(QString::fromStdString(kToken), [&](Json snapshot) { received.push_back(snapshot); });
    ASSERT_TRUE(waitUntil([&] { return connections() == 1; }));
    // The first refusal doubles the starting 2 s, hence 4 s before the second connection. Six
    // waits lead to connections two to seven.
    for (const auto wait : {4s, 8s, 16s, 32s, 30s, 30s})
        expectNextConnectionAfter(*stream, wait);
    // The seventh is the route's: the cart, then the cloud ends the stream.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    // Ends the stream from the cloud's side. This connection had delivered a cart, so the next
    // wait drops from 30 s back to 2 s.
    customer_display::endStreams(cloud.state(), kToken);
    expectNextConnectionAfter(*stream, 2s);
    // It delivered again; a run of refusals starts again at 4 s.
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    // Queued while a stream is open, so the open one is not affected. The end of that stream is
    // followed by 2 s, the first refusal by 4 s and the second by 8 s, and the connection after
    // that delivers the third snapshot.
    cloud.script(kGet, streamPath(), CloudReply::json(503, Json::object()), 2);
    customer_display::endStreams(cloud.state(), kToken);
    expectNextConnectionAfter(*stream, 2s);
    expectNextConnectionAfter(*stream, 4s);
    expectNextConnectionAfter(*stream, 8s);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    // Another status and a normal end are not logged.
    EXPECT_EQ(log(), QString());
}

TEST_F(CustomerDisplayFeedTest, GivesUpAConnectionSilentForNinetySeconds)
{
    // The cloud takes the request and then sends nothing, so only the silence limit can end this
    // connection.
    cloud.script(kGet, streamPath(), CloudReply::stalled(), 1);
    auto stream = feed.watch(QString::fromStdString(kToken), [&](Json snapshot) { received.push_back(snapshot); });
    ASSERT_TRUE(waitUntil([&] { return connections() == 1; }));
    // At 89.999 s the connection must still stand, and the next millisecond ends it. Nothing was
    // delivered, so the following wait is 4 s and not 2 s.
    clock.advance(CustomerDisplayFeed::kSilenceLimit - 1ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stream->connected());
    clock.advance(1ms);
    expectNextConnectionAfter(*stream, 4s);
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    // Unlike a refusal or a normal end, silence leaves a line in the log.
    EXPECT_TRUE(log().contains(QStringLiteral("sent nothing for 90 s"))) << log().toStdString();
}

TEST_F(CustomerDisplayFeedTest, CancellingClosesTheConnectionAndStopsTheWaits)
{
    auto stream = feed.watch(QString::fromStdString(kToken), [&](Json snapshot) { received.push_back(snapshot); });
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    // Destroying the stream has to do the same as cancelling it, since the caller keeps no other
    // handle.
    stream.reset();
    // The cloud sees the client go, at the latest when its next keep-alive
    // finds no one.
    EXPECT_TRUE(waitUntil([&] { return customer_display::openStreams(cloud.state(), kToken) == 0; }, 2s) ||
                (clock.advance(15s), waitUntil([&] { return customer_display::openStreams(cloud.state(), kToken) == 0; })));
    // 60 s is more than the longest wait of 32 s, so a retry left running would have come due and
    // raised the count.
    clock.advance(60s);
    QCoreApplication::processEvents();
    EXPECT_EQ(connections(), 1);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(CustomerDisplayFeedTest, PromotionsAreTheSlidesThatAreObjects)
{
    const QString path = streamPath() + QStringLiteral("/promotions");
    // The slides are read from body.slides and kept in order, with entries that are not objects
    // dropped: of {"id":1}, "x", {"id":2} and [3] the first and third remain. The status does not
    // matter, as the 404 with slides shows. A missing or differently shaped body or slides, a list
    // at the top and text that is not JSON each give an empty list.
    const std::vector<std::pair<CloudReply, std::vector<Json>>> cases = {
        {CloudReply::json(200, Json::parse(R"({"body":{"slides":[{"id":1},"x",{"id":2},[3]]}})")),
         {Json{{"id", 1}}, Json{{"id", 2}}}},
        {CloudReply::json(404, Json::parse(R"({"body":{"slides":[{"id":4}]}})")), {Json{{"id", 4}}}},
        {CloudReply::json(200, Json::parse(R"({"body":{}})")), {}},
        {CloudReply::json(200, Json::parse(R"({})")), {}},
        {CloudReply::json(200, Json::parse(R"({"body":[{"id":1}]})")), {}},
        {CloudReply::json(200, Json::parse(R"({"body":{"slides":{"id":1}}})")), {}},
        {CloudReply::json(200, Json::parse(R"([{"id":1}])")), {}},
        {CloudReply::text(500, "<html>down</html>"), {}},
    };
    for (const auto& [reply, slides] : cases) {
        cloud.script(kGet, path, reply);
        EXPECT_EQ(runTask(feed.promotions(QString::fromStdString(kToken))), slides) << reply.body.toStdString();
    }
    // No cloud at all.
    EXPECT_EQ(runTask(CustomerDisplayFeed(QStringLiteral("http://127.0.0.1:1/api/v1"), QStringLiteral("en"))
                          .promotions(QString::fromStdString(kToken))),
              std::vector<Json>{});
    // The stand-in's own: the demo's three, pictures on this cloud.
    const auto demo = runTask(feed.promotions(QString::fromStdString(kToken)));
    ASSERT_EQ(demo.size(), 3u);
    EXPECT_EQ(demo[0]["thumbnail"], (cloud.origin() + QStringLiteral("/photos/promo-burger.png")).toStdString());
    // None of the bad replies above, nor the failed connection, is logged.
    EXPECT_EQ(log(), QString());
}

// The holders as the screen watches them.
class CustomerDisplayHoldersTest : public CustomerDisplayFeedTest {
protected:
    // Moves time half a second at a go until `done`, for waits this test
    // does not measure.
    template <class F>
    bool advanceUntil(F done)
    {
        // Up to 400 half seconds, 200 s on the clock, with at most 20 ms of real time after each.
        // The short real wait lets sockets work between steps, so a retry can connect, be refused
        // and start its next wait.
        for (int step = 0; step < 400 && !done(); ++step) {
            clock.advance(500ms);
            waitUntil(done, 20ms);
        }
        return done();
    }

    std::unique_ptr<state::Container> containerFor(std::optional<QString> baseUrl)
    {
        // The locale is overridden in both cases. Without a base URL its provider keeps its own
        // value, which is how the test without a restaurant runs.
        std::vector<state::Override> overrides{initialLocaleProvider.overrideWithValue(QStringLiteral("ar"))};
        if (baseUrl)
            overrides.push_back(customerDisplayApiBaseProvider.overrideWithValue(*baseUrl));
        return std::make_unique<state::Container>(std::move(overrides));
    }
};

TEST_F(CustomerDisplayHoldersTest, TheLastBasketStaysWhileTheStreamReconnects)
{
    auto container = containerFor(cloud.apiBaseUrl());
    const auto member = customerDisplayProvider(QString::fromStdString(kToken));
    // Copies the value out, because the pointer belongs to the container and the state behind it
    // changes with the next snapshot.
    const auto latest = [&]() -> std::optional<Json> {
        const Json* value = container->read(member).valueOrNull();
        return value ? std::optional<Json>(*value) : std::nullopt;
    };
    // The listener does nothing, but holding it keeps the member and its stream alive until it is
    // dropped below.
    auto watch = container->listen(member, [](const auto*, const auto&) {});
    ASSERT_TRUE(waitUntil([&] { return latest().has_value(); }));
    addBurger(cloud, kToken);
    ASSERT_TRUE(waitUntil([&] { return latest() && latest()->value("quantity", 0) == 1; }));
    cloud.script(kGet, streamPath(), CloudReply::json(503, Json::object()), 3);
    customer_display::endStreams(cloud.state(), kToken);
    // Four connections are the one that delivered and the three refused with 503. The basket of
    // one burger must still be readable at that point.
    ASSERT_TRUE(advanceUntil([&] { return connections() == 4; }));
    EXPECT_EQ(latest()->value("quantity", 0), 1);
    EXPECT_EQ(cloud.requests().back().query, QStringLiteral("locale=ar"));
    ASSERT_TRUE(advanceUntil([&] { return customer_display::openStreams(cloud.state(), kToken) == 1; }));

    // No one watches: the member goes, and its stream with it.
    watch = {};
    // Dropping the listener alone leaves the member for collection. This call removes it, and the
    // cloud then sees the stream close.
    container->collectUnused();
    EXPECT_TRUE(waitUntil([&] { return customer_display::openStreams(cloud.state(), kToken) == 0; }));
    const qsizetype before = connections();
    // Longer than any wait between connections, so a retry that outlived its member would show in
    // the count.
    clock.advance(120s);
    QCoreApplication::processEvents();
    EXPECT_EQ(connections(), before);
}

TEST_F(CustomerDisplayHoldersTest, WithoutARestaurantNothingConnectsAndThereAreNoSlides)
{
    // No restaurant and an empty one both give an empty base address, while a code gives that
    // tenant's URL.
    EXPECT_EQ(customerDisplayApiBaseFor(std::nullopt), QString());
    EXPECT_EQ(customerDisplayApiBaseFor(QString()), QString());
    EXPECT_EQ(customerDisplayApiBaseFor(QStringLiteral("acme")), tenantUrlFor(QStringLiteral("acme")));
    EXPECT_FALSE(customerDisplayApiBaseFor(QStringLiteral("acme")).isEmpty());
    auto container = containerFor(std::nullopt);
    const auto member = customerDisplayProvider(QString::fromStdString(kToken));
    auto watch = container->listen(member, [](const auto*, const auto&) {});
    const auto promotions = customerDisplayPromotionsProvider(QString::fromStdString(kToken));
    auto slides = container->listen(promotions, [](const auto*, const auto&) {});
    ASSERT_TRUE(waitUntil([&] { return container->read(promotions).valueOrNull() != nullptr; }));
    // The slides have a value, an empty list, whereas the cart checked below has no value at all:
    // the first counts as answered, the second as still waiting.
    EXPECT_TRUE(container->read(promotions).valueOrNull()->empty());
    clock.advance(60s);
    QCoreApplication::processEvents();
    EXPECT_EQ(container->read(member).valueOrNull(), nullptr);
    EXPECT_TRUE(cloud.requests().isEmpty());
}

}  // namespace
