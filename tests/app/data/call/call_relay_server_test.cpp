/*
 * Runs the real relay on a reserved port and talks to it through curl, checking reply bytes, the
 * published call, and when the port is held or free. A test signs in by setting the auth token,
 * waits until the relay listens, sends requests and then reads the state from the same container.
 * The later tests cover its life: sign-out, direct start and stop, a port that is already taken, a
 * settings file that has to be made, and the end of the container that holds it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>

#include "data/call/call_relay_provider.h"
#include "data/call/incoming_call.h"
#include "data/diagnostics.h"
#include "data/sync/auth_token.h"
#include "exclusive_listener.h"
#include "relay_curl.h"
#include "support/reserved_port.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace tillora::test;

namespace {

const QString kFile = QStringLiteral("tillora_call_relay.json");

// Gives a test its own support folder, container and port, with the settings file written before
// the relay is first read. Nothing listens yet at that point: a test signs in and then waits on
// running().
class CallRelayServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.write(kFile, QByteArray(R"({"port":)") + QByteArray::number(port) + R"(,"pin":"4821"})");
    }
    void TearDown() override
    {
        // The container goes first, so that the relay it holds is let go before the diagnostics
        // are reset and the folder is destroyed.
        container.reset();
        Diagnostics::resetForTesting();
    }

    void signIn(const char* token = "tok-1")
    {
        container->notifier(authTokenProvider)->set(QString::fromLatin1(token));
    }
    void signOut() { container->notifier(authTokenProvider)->clear(); }
    std::shared_ptr<CallRelayServer> relay() { return container->read(callRelayProvider); }
    bool running() { return waitUntil([&] { return relay()->isRunning(); }, std::chrono::seconds(5)); }
    std::optional<IncomingCall> call() { return container->read(incomingCallProvider); }
    QString log() const
    {
        return QString::fromUtf8(folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()));
    }

    DecidedSupportFolder folder;
    std::unique_ptr<state::Container> container = std::make_unique<state::Container>();
    // Must stay declared above port, because members are initialised in declaration order and port
    // reads its value from here.
    ReservedPort reserved;
    const quint16 port = reserved.port();
};

}  // namespace

TEST_F(CallRelayServerTest, RepliesByteForByteAndPublishesAcceptedCalls)
{
    signIn();
    ASSERT_TRUE(running());
    const QByteArray ping = relayBytes(200, "OK", R"({"ok":true,"app":"tillora"})");
    const QByteArray accepted = relayBytes(200, "OK", R"({"ok":true})");
    const QByteArray badPin = relayBytes(403, "Forbidden", R"({"ok":false,"error":"bad pin"})");
    const QByteArray badBody = relayBytes(400, "Bad Request");
    const QByteArray notFound = relayBytes(404, "Not Found");
    struct Case {
        const char* method;
        const char* target;
        std::optional<QByteArray> body;
        QByteArray reply;
        // The call published, as phone and source; none for a refusal.
        std::optional<std::pair<const char*, const char*>> call;
    };
    // A PIN is compared as text and not trimmed: the number 4821 passes, while " 4821" and 4821.0
    // do not. A phone is trimmed, and a source must match by case, so "WhatsApp" becomes
    // "unknown". The bytes ed a0 80 encode a surrogate, which UTF-8 forbids, hence the 400. Add
    // new accepted cases ahead of the wrong PINs, since wrong PINs can lock an address out even
    // for the right one, as the load test shows.
    const Case cases[] = {
        {"GET", "/ping", std::nullopt, ping, std::nullopt},
        {"GET", "/ping?from=phone", std::nullopt, ping, std::nullopt},
        {"GET", "/ping/", std::nullopt, notFound, std::nullopt},
        {"POST", "/ping", QByteArray("{}"), notFound, std::nullopt},
        {"GET", "/incoming-call", std::nullopt, notFound, std::nullopt},
        {"PUT", "/incoming-call", QByteArray(R"({"pin":"4821"})"), notFound, std::nullopt},
        {"get", "/ping", std::nullopt, notFound, std::nullopt},
        {"GET", "/Ping", std::nullopt, notFound, std::nullopt},
        {"POST", "/incoming-call", QByteArray(R"({"pin":"4821","phone":"  0770 123 4567 ","source":"sim"})"), accepted,
         std::pair{"0770 123 4567", "sim"}},
        {"POST", "/incoming-call?x=1", QByteArray(R"({"source":"whatsapp","pin":4821,"phone":"Layla"})"), accepted,
         std::pair{"Layla", "whatsapp"}},
        {"POST", "/incoming-call", QByteArray(R"({"pin":"4821","source":"WhatsApp"})"), accepted,
         std::pair{"", "unknown"}},
        {"POST", "/incoming-call", QByteArray(R"({"pin":"4821","phone":790123,"source":7,"extra":[1]})"), accepted,
         std::pair{"790123", "unknown"}},
        {"POST", "/incoming-call", QByteArray(R"({"pin":"1234","phone":"0770","source":"sim"})"), badPin, std::nullopt},
        {"POST", "/incoming-call", QByteArray(R"({"pin":" 4821","phone":"0770"})"), badPin, std::nullopt},
        {"POST", "/incoming-call", QByteArray(R"({"pin":4821.0})"), badPin, std::nullopt},
        {"POST", "/incoming-call", QByteArray(R"({"phone":"0770","source":"sim"})"), badPin, std::nullopt},
        {"POST", "/incoming-call", QByteArray(R"({"pin":null})"), badPin, std::nullopt},
        {"POST", "/incoming-call", QByteArray(R"(["pin","4821"])"), badBody, std::nullopt},
        {"POST", "/incoming-call", QByteArray("pin=4821"), badBody, std::nullopt},
        {"POST", "/incoming-call", QByteArray(), badBody, std::nullopt},
        {"POST", "/incoming-call", QByteArray("{\"pin\":\"4821\",\"phone\":\"\xff\"}"), badBody, std::nullopt},
        {"POST", "/incoming-call", QByteArray("{\"pin\":\"4821\",\"phone\":\"\xed\xa0\x80\"}"), badBody, std::nullopt},
        // Above the cap: answered 400 at once, the body left unread.
        {"POST", "/incoming-call",
         QByteArray(R"({"pin":"4821","phone":")") + QByteArray(20 * 1024, '7') + "\"}", badBody, std::nullopt},
    };
    for (const Case& c : cases) {
        // Without this, a call accepted in an earlier case would still be in state and make a
        // refusal look as if it had published one.
        container->notifier(incomingCallProvider)->clear();
        const RelayReply reply = curlRelay(port, c.method, c.target, c.body);
        const std::string label = std::string(c.method) + " " + c.target + " " + c.body.value_or("").left(60).toStdString();
        EXPECT_EQ(reply.exitCode, 0) << label;
        EXPECT_EQ(reply.bytes, c.reply) << label;
        const auto published = call();
        // Asserted rather than expected, because c.call is dereferenced below whenever a call was
        // published.
        ASSERT_EQ(published.has_value(), c.call.has_value()) << label;
        if (published) {
            EXPECT_EQ(published->phone, QString::fromUtf8(c.call->first)) << label;
            EXPECT_EQ(published->source, QString::fromUtf8(c.call->second)) << label;
            EXPECT_EQ(published->customer, std::nullopt) << "no register loaded: no customer yet";
        }
    }
}

TEST_F(CallRelayServerTest, ANewCallReplacesTheOneShownAndSignOutLeavesIt)
{
    signIn();
    ASSERT_TRUE(running());
    const QByteArray first(R"({"pin":"4821","phone":"0791111111","source":"sim"})");
    const QByteArray second(R"({"pin":"4821","phone":"0792222222","source":"whatsapp"})");
    // Three requests must give exactly three changes, although the last two carry the same data.
    // An equal call is therefore not swallowed as "no change", and the listener isn't run for the
    // value present when it is added.
    int changes = 0;
    auto watch = container->listen(incomingCallProvider, [&](const auto*, const auto&) { ++changes; });
    ASSERT_EQ(curlRelay(port, "POST", "/incoming-call", first).exitCode, 0);
    ASSERT_EQ(curlRelay(port, "POST", "/incoming-call", second).exitCode, 0);
    ASSERT_EQ(curlRelay(port, "POST", "/incoming-call", second).exitCode, 0);
    EXPECT_EQ(changes, 3) << "the same caller again still rings anew";
    EXPECT_EQ(call()->phone, QStringLiteral("0792222222"));
    signOut();
    EXPECT_EQ(call()->phone, QStringLiteral("0792222222"));
}

TEST_F(CallRelayServerTest, RunsWhileSignedInOnlyWithItsFirstSettingsAndOneExclusiveListener)
{
    // Exit code 7 is curl's code for a failed connection, so this tells a closed port from a relay
    // that answers with an error status.
    EXPECT_EQ(curlRelay(port, "GET", "/ping").exitCode, 7) << "nobody signed in: nothing listens";
    EXPECT_FALSE(relay()->isRunning());
    signIn();
    ASSERT_TRUE(running());
    EXPECT_EQ(relay()->port(), port);

    // Nobody else can take the port while the relay has it: no listener of
    // this process or another on any address of it.
    QTcpServer any;
    EXPECT_FALSE(any.listen(QHostAddress::AnyIPv4, port));
    QTcpServer loopback;
    EXPECT_FALSE(loopback.listen(QHostAddress::LocalHost, port));
    const platform::ListeningSocket second = platform::listenExclusively(port);
    EXPECT_FALSE(second.ok());
    // Closed whatever the outcome: the expectation above lets the test go on, and a socket opened
    // by mistake would keep hold of the port.
    platform::closeListeningSocket(second.descriptor);

    // Another token, and starts while running, change nothing.
    signIn("tok-2");
    runTask(relay()->start());
    runTask(relay()->start());
    EXPECT_EQ(curlRelay(port, "GET", "/ping").exitCode, 0);

    signOut();
    EXPECT_FALSE(relay()->isRunning());
    EXPECT_EQ(curlRelay(port, "GET", "/ping").exitCode, 7) << "refused at connection level after sign-out";

    // The file edited while the till runs takes effect at the next process start.
    folder.write(kFile, R"({"port":1,"pin":"9999"})");
    // Port 1 and PIN 9999 would fail the two checks below if the file were read again, so the
    // relay has to keep its first settings across a sign-out.
    signIn();
    ASSERT_TRUE(running());
    EXPECT_EQ(relay()->port(), port);
    EXPECT_EQ(curlRelay(port, "POST", "/incoming-call", QByteArray(R"({"pin":"4821"})")).bytes,
              relayBytes(200, "OK", R"({"ok":true})"));

    // A stop right after a start leaves nothing behind; the next start listens.
    signOut();
    // The stop comes while the start is still pending, and only then is that start run to its end.
    // The start after it is called directly while signed out and still listens, so it is the token
    // handling, not start() itself, that ties the relay to sign-in.
    auto pending = relay()->start();
    relay()->stop();
    runTask(std::move(pending));
    runTask(relay()->start());
    EXPECT_TRUE(relay()->isRunning());
    relay()->stop();
    // Reuses the server whose listen() failed earlier on this port, now that the relay has let go
    // of it.
    EXPECT_TRUE(any.listen(QHostAddress::AnyIPv4, port)) << "the port is free again";
}

TEST_F(CallRelayServerTest, APortInUseLeavesTheRelayStoppedAndIsLoggedOncePerStart)
{
    Diagnostics::init();
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::AnyIPv4, port));
    signIn();
    // Expected to time out: the 300 ms give the start a chance to run and fail, so the log can be
    // read afterwards.
    ASSERT_FALSE(waitUntil([&] { return relay()->isRunning(); }, std::chrono::milliseconds(300)));
    EXPECT_EQ(log().count(QStringLiteral("call-relay:bind")), 1) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("could not listen on port %1").arg(port)));
    // A new token while the relay is stopped brings a fresh start, unlike one set while it runs.
    // The log is read without a wait, so the failure must be written by the time signIn() returns.
    signIn("tok-2");
    EXPECT_EQ(log().count(QStringLiteral("call-relay:bind")), 2) << "each start that fails says so once";

    squatter.close();
    signOut();
    signIn();
    EXPECT_TRUE(running()) << "the next start after the port came free";
    EXPECT_EQ(log().count(QStringLiteral("call-relay:bind")), 2);
}

TEST_F(CallRelayServerTest, AStartWithoutSettingsMakesTheFileOnceAndTheDisposedHolderStops)
{
    // SetUp has already written a settings file, which would hide the case tested here.
    QFile::remove(folder.filePath(kFile));
    // Port 8787 may be taken on this machine: the start is what counts here.
    (void)relay();
    signIn();
    const auto made = folder.contents(kFile);
    ASSERT_TRUE(made.has_value());
    ASSERT_TRUE(relay()->config().has_value());
    EXPECT_EQ(relay()->config()->port, 8787);
    // The file must hold the very PIN the relay uses; as that PIN is new on each run, the expected
    // bytes are built from config().
    EXPECT_EQ(*made, QByteArray(R"({"port":8787,"pin":")") + relay()->config()->pin.toUtf8() + "\"}");
    signOut();
    signIn();
    EXPECT_EQ(folder.contents(kFile), made) << "read back, not made again";

    folder.write(kFile, QByteArray(R"({"port":)") + QByteArray::number(port) + R"(,"pin":"4821"})");
    // The first container's relay keeps the settings it started with, so a second container is
    // needed for the file with the reserved port to be read.
    auto fresh = std::make_unique<state::Container>();
    fresh->notifier(authTokenProvider)->set(QStringLiteral("tok"));
    auto held = fresh->read(callRelayProvider);
    ASSERT_TRUE(waitUntil([&] { return held->isRunning(); }));
    // held still owns the relay, so the object outlives its container and can be asked whether it
    // was stopped, not merely destroyed.
    fresh.reset();
    EXPECT_FALSE(held->isRunning()) << "the holder's end stops it";
    EXPECT_EQ(curlRelay(port, "GET", "/ping").exitCode, 7);
}
