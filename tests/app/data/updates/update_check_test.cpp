// The update check over real TCP against the stand-in central.
#include <gtest/gtest.h>

#include "async/manual_clock.h"
#include "cloud/central_endpoints.h"
#include "cloud/standin_cloud.h"
#include "data/diagnostics.h"
#include "data/updates/http_update_repository.h"
#include "data/updates/update_service.h"
#include "support/reserved_port.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;

namespace {

using Outcome = UpdateCheckOutcome;

const QString kCheckPath = QStringLiteral("/api/v1/app/version/check");

// Gives each test its own clock, support folder and central. The members are built before SetUp
// runs, so the folder is already decided when Diagnostics opens its log, and TearDown resets
// Diagnostics before the folder is destroyed.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Diagnostics is shared by the whole process, so it is reset before and after each test to
        // keep one test's log from running into another's.
        Diagnostics::resetForTesting();
        Diagnostics::init();
        ASSERT_TRUE(central.start()) << central.errorString().toStdString();
    }
    void TearDown() override { Diagnostics::resetForTesting(); }

    // Returns the whole log of the current test, or empty text if there is no file. Nothing clears
    // it between checks, so the lines of several checks add up.
    QString log() const
    {
        return QString::fromUtf8(folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()));
    }
    // Repository and service are given the same address, so the two cannot disagree within a test.
    UpdateService service(const QString& url)
    {
        return UpdateService(std::make_shared<HttpUpdateRepository>(url), url);
    }
    qsizetype checks() const { return central.requestsTo(QStringLiteral("GET"), kCheckPath).size(); }

    // The clock outlives the central's connections.
    ManualClock clock;
    test::DecidedSupportFolder folder;
    cloud::StandinCloud central{cloud::StandinCloud::centralApi()};
};

TEST_F(UpdateCheckTest, AsksTheCentralWithItsOwnHeadersOnly)
{
    // Build 15 is one above the running build 14, which makes it an update, and the flag after it
    // comes back as mandatory. The full version joins name and build: 1.0.1+15.
    cloud::publishRelease(central.state(), QStringLiteral("windows"),
                          {QStringLiteral("1.0.1"), 15, true, Json{{"en", "Faster receipts."}}});
    const UpdateCheckResult result = runTask(service(central.apiBaseUrl()).check());
    EXPECT_EQ(result.outcome, Outcome::updateAvailable);
    EXPECT_TRUE(result.mandatory);
    ASSERT_TRUE(result.latest);
    EXPECT_EQ(result.latest->full(), QStringLiteral("1.0.1+15"));
    EXPECT_EQ(result.latest->releaseNotes.at(QStringLiteral("en")), QStringLiteral("Faster receipts."));
    EXPECT_EQ(result.serverCheckedAt, clock.now());

    ASSERT_EQ(checks(), 1);
    const cloud::CloudRequest request = central.requests().front();
    EXPECT_EQ(request.query, QStringLiteral("platform=windows&build=14"));
    EXPECT_TRUE(central.apiBaseUrl().startsWith(QLatin1String("http://127.0.0.2:")));
    QStringList names;
    // Header names are case-insensitive and their order is not fixed, so they are lower-cased and
    // sorted. Comparing the full list makes the test fail on any additional header, such as a
    // token or a tenant.
    for (const auto& [name, value] : request.headers.entries())
        names << QString::fromLatin1(name).toLower();
    names.sort();
    // Besides the two of its own, only what Qt's HTTP layer always sends.
    EXPECT_EQ(names, QStringList({"accept", "accept-encoding", "accept-language", "connection", "host", "user-agent",
                                  "x-tillora-client"}));
    EXPECT_EQ(request.header("Accept"), QStringLiteral("application/json"));
    EXPECT_EQ(request.header("X-Tillora-Client"), QStringLiteral("pos"));
    EXPECT_TRUE(log().contains(QStringLiteral("update-check: asking for windows build 14")));
    EXPECT_TRUE(log().contains(QStringLiteral("update-check: build 15 available (running 14)")));
}

TEST_F(UpdateCheckTest, ScriptedReplies)
{
    struct Case {
        const char* what;
        cloud::CloudReply reply;
        Outcome outcome;
        const char* note;
    } cases[] = {
        {"nothing published", cloud::CloudReply::empty(204), Outcome::unsupportedPlatform,
         "update-check: no releases published for this platform"},
        {"a server error", cloud::CloudReply::json(503, Json{{"message", "later"}}), Outcome::invalidResponse,
         "update-check: server returned 503"},
        {"a page of HTML", cloud::CloudReply::text(200, "<html>hello</html>", "text/html"), Outcome::invalidResponse,
         "update-check: unrecognised response shape"},
        {"a redirect is not followed", cloud::CloudReply::redirect(302, "http://127.0.0.2:1/elsewhere"),
         Outcome::invalidResponse, "update-check: server returned 302"},
        {"a slow but steady reply", cloud::CloudReply::json(200, Json{{"body", {{"update_available", false}}}}).after(7s),
         Outcome::upToDate, "update-check: asking for windows build 14"},
    };
    for (auto& c : cases) {
        central.script(QStringLiteral("GET"), kCheckPath, c.reply);
        const UpdateService asking = service(central.apiBaseUrl());
        auto task = asking.check();
        // The delay runs on the manual clock, so time may move only once the request has arrived
        // and a timer is waiting; advancing earlier would leave the reply pending. The 7 s stay
        // below the 8 s receive limit, so the slow reply still counts.
        if (c.reply.delay.count() > 0) {
            ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() > 0 && checks() > 0; })) << c.what;
            clock.advance(c.reply.delay);
        }
        EXPECT_EQ(runTask(std::move(task)).outcome, c.outcome) << c.what;
        EXPECT_TRUE(log().contains(QString::fromUtf8(c.note))) << c.what;
        // Resets checks() to 0, so that a later delayed case waits for its own request and not for
        // one already answered.
        central.clearRequests();
    }
}

TEST_F(UpdateCheckTest, TransportFailuresAreNetworkUnavailable)
{
    // A reply that never comes: 8 s without a byte ends it.
    central.script(QStringLiteral("GET"), kCheckPath, cloud::CloudReply::stalled());
    const UpdateService asking = service(central.apiBaseUrl());
    auto stalled = asking.check();
    // The check can hear that its request went out after the central holds
    // it, and its connect limit is as long as the receive one: time moves a
    // little before any event is seen, so that the receive limit, armed from
    // then on, is the one due in 8 s.
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return checks() == 1 && clock.hasTimerDueIn(8s); }));
    // The receive timer was armed after the first millisecond, so 7999 ms and 1 ms more land
    // exactly on its 8 s. The log line then confirms that the receive limit ended the check, not
    // the connect limit.
    clock.advance(7999ms);
    QCoreApplication::processEvents();
    clock.advance(1ms);
    EXPECT_EQ(runTask(std::move(stalled)).outcome, Outcome::networkUnavailable);
    EXPECT_TRUE(log().contains(QStringLiteral("update-check: network unavailable (receiveTimeout)")));

    // Nobody listening.
    const QString nowhere = QStringLiteral("http://127.0.0.2:%1/api/v1").arg(test::closedPort());
    EXPECT_EQ(runTask(service(nowhere).check()).outcome, Outcome::networkUnavailable);
    EXPECT_TRUE(log().contains(QStringLiteral("update-check: network unavailable (connectionError)")));
}

TEST_F(UpdateCheckTest, ALocalCentralAddressAsksNothing)
{
    for (const QString& url : {QStringLiteral("http://127.0.0.1:%1/api/v1").arg(central.port()),
                               QStringLiteral("http://localhost:%1/api/v1").arg(central.port())}) {
        const UpdateCheckResult result = runTask(service(url).check());
        EXPECT_EQ(result.outcome, Outcome::misconfigured) << url.toStdString();
        EXPECT_EQ(result.currentBuild, 14);
    }
    EXPECT_EQ(checks(), 0);
    // One skip line for each of the two addresses. The "asking for" line goes with a real request,
    // so its absence shows that the check stopped before that point.
    EXPECT_EQ(log().count(QStringLiteral("update-check: skipped \u2014 release build has no TILLORA_CENTRAL_URL")), 2);
    EXPECT_FALSE(log().contains(QStringLiteral("asking for")));
}

}  // namespace
