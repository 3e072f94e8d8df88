// The update gate over days on a fake clock: the manager, the gate and the
// stand-in central through restarts, one row of the table per step.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "async/manual_clock.h"
#include "cloud/central_endpoints.h"
#include "cloud/standin_cloud.h"
#include "data/diagnostics.h"
#include "data/settings/can_start_new_sale.h"
#include "data/updates/update_cache_store.h"
#include "data/updates/update_grace_store.h"
#include "data/updates/update_manager.h"
#include "data/updates/update_providers.h"
#include "support/run_task.h"
#include "support/scoped_time_zone.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

using Status = UpdateStatus;

// Serves two ends: the path at which failures are scripted and the path that each request must
// have.
const QString kCheckPath = QStringLiteral("/api/v1/app/version/check");

// The exact bytes expected for the last successful check. The time is in UTC although the till's
// zone is three hours ahead, and 14 is the running build.
QByteArray checkFile(const char* at)
{
    return QByteArray(R"({"at":")") + at + R"(","for_build":14})";
}
// Same layout for the start of the grace period; only the name of the time differs.
QByteArray graceFile(const char* startedAt)
{
    return QByteArray(R"({"started_at":")") + startedAt + R"(","for_build":14})";
}

class UpdateStoryTest : public ::testing::Test {
protected:
    // The central has to be listening before restart(), because the container is given its base
    // address. If the start fails, the assertion ends the setup and the test body is not run.
    void SetUp() override
    {
        Diagnostics::resetForTesting();
        Diagnostics::init();
        ASSERT_TRUE(central.start()) << central.errorString().toStdString();
        restart();
    }
    void TearDown() override
    {
        // The container goes first, while the central, the folder and the clock it was working
        // with are all still there.
        container.reset();
        Diagnostics::resetForTesting();
    }

    // A new process: a new container over the same support folder.
    void restart()
    {
        // Assigning alone would build the new container before destroying the old one; resetting
        // first keeps two of them from being alive over the same folder.
        container.reset();
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{centralApiBaseUrlProvider.overrideWithValue(central.apiBaseUrl())});
    }
    // The last part of the version follows from the build: 15 gives 1.0.1 and 16 gives 1.0.2. The
    // platform has to be the one that the requests name in their query.
    void publish(qint64 build, bool mandatory)
    {
        cloud::publishRelease(central.state(), QStringLiteral("windows"),
                              {QStringLiteral("1.0.%1").arg(build - 14), build, mandatory, Json{{"en", "Faster."}}});
    }
    // Nothing means that the file does not exist, which is how the steps express a deleted grace
    // file.
    std::optional<QByteArray> file(const char* name) const { return folder.contents(QString::fromLatin1(name)); }

    // Declared in this order: the clock outlives the central's connections.
    test::ScopedTimeZone zone{"Etc/GMT-3"};
    // The time is given without a zone and so read as local time, which is why the zone is set by
    // a member declared before this one.
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0))};  // 06:00 UTC
    test::DecidedSupportFolder folder;
    cloud::StandinCloud central{cloud::StandinCloud::centralApi()};
    // Replaced by restart(); what outlives it is the support folder, the clock and the central.
    std::unique_ptr<state::Container> container;
};

// The steps depend on each other: clock, files, scripted replies and back-off all carry over, so
// changing one wait shifts the times expected after it. A successful check is due again after 6
// hours, the 6 hours included. Failures in a row hold the next check back by 300, 900 and then
// 3600 seconds.
TEST_F(UpdateStoryTest, TheGateOverDays)
{
    struct Step {
        const char* what;
        std::function<void()> before;
        Status status;
        std::optional<QByteArray> checkFile;
        std::optional<QByteArray> graceFile;
        int requests;  // that reached the central in this step
        // Left out by steps that expect no release, among them the ones where the status is
        // unknown.
        std::optional<qint64> latest = std::nullopt;
    };
    // Returns a function and does not move the clock yet; the time passes only when the step is
    // run.
    const auto wait = [this](std::chrono::milliseconds by) { return [this, by] { clock.advance(by); }; };
    // Queues the given number of server errors. Steps within a back-off send no request and use
    // none up, so fail(3) lasts over three checks that are spread across five steps.
    const auto fail = [this](int times) {
        central.script(QStringLiteral("GET"), kCheckPath, cloud::CloudReply::json(500, Json{{"message", "down"}}),
                       times);
    };
    const QByteArray period1 = graceFile("2026-01-05T12:00:00.000Z");
    // The check at 00:00 failed and removed the first start. The retry five minutes later
    // succeeds, so the 72 hours begin anew at 00:05.
    const QByteArray period2 = graceFile("2026-01-06T00:05:00.000Z");
    // Failures at 06:05, 06:10 and 06:25 lead to a success an hour after the last one, at 07:25.
    const QByteArray period3 = graceFile("2026-01-06T07:25:00.000Z");
    const Step steps[] = {
        {"first start without a cache file: a check at once; nothing published yet", [] {}, Status::upToDate,
         checkFile("2026-01-05T06:00:00.000Z"), std::nullopt, 1},
        {"a shell screen a minute later: the last success is under 6 hours old", wait(1min), Status::upToDate,
         checkFile("2026-01-05T06:00:00.000Z"), std::nullopt, 0},
        {"a mandatory build is published; exactly 6 hours after the success: first confirmation",
         [&] {
             publish(15, true);
             // Together with the minute of the step before, this makes exactly 6 hours since the
             // success at 06:00 UTC.
             clock.advance(5h + 59min);
         },
         Status::mandatoryWithinGrace, checkFile("2026-01-05T12:00:00.000Z"), period1, 1, 15},
        {"a restart an hour later: no check, so unknown, and sales go on",
         [&] {
             // The new container knows no decision yet, while the check file still shows a success
             // one hour old. So nothing is asked, the status is unknown, and the grace file is
             // left alone.
             restart();
             clock.advance(1h);
         },
         Status::unknown, checkFile("2026-01-05T12:00:00.000Z"), period1, 0},
        {"6 hours after the success: confirmed again within the grace; the stored start stays", wait(5h),
         Status::mandatoryWithinGrace, checkFile("2026-01-05T18:00:00.000Z"), period1, 1, 15},
        {"6 hours on, the central fails: unknown, and the grace file goes", [&] {
             fail(1);
             clock.advance(6h);
         },
         Status::unknown, checkFile("2026-01-05T18:00:00.000Z"), std::nullopt, 1},
        {"4 minutes later: within the 300 s back-off", wait(4min), Status::unknown,
         checkFile("2026-01-05T18:00:00.000Z"), std::nullopt, 0},
        {"5 minutes after the failure: the next confirmation starts a new period", wait(1min),
         Status::mandatoryWithinGrace, checkFile("2026-01-06T00:05:00.000Z"), period2, 1, 15},
        {"6 hours on, a server error", [&] {
             // The success at 00:05 has ended the earlier run of failures, so the first of these
             // errors is again followed by the shortest wait.
             fail(3);
             clock.advance(6h);
         },
         Status::unknown, checkFile("2026-01-06T00:05:00.000Z"), std::nullopt, 1},
        {"5 minutes on, a second error", wait(5min), Status::unknown, checkFile("2026-01-06T00:05:00.000Z"),
         std::nullopt, 1},
        {"10 minutes on: within the 900 s back-off", wait(10min), Status::unknown,
         checkFile("2026-01-06T00:05:00.000Z"), std::nullopt, 0},
        {"15 minutes after the second: a third error", wait(5min), Status::unknown,
         checkFile("2026-01-06T00:05:00.000Z"), std::nullopt, 1},
        {"59 minutes on: within the 3600 s back-off", wait(59min), Status::unknown,
         checkFile("2026-01-06T00:05:00.000Z"), std::nullopt, 0},
        {"an hour after the third: confirmed, a new period", wait(1min), Status::mandatoryWithinGrace,
         checkFile("2026-01-06T07:25:00.000Z"), period3, 1, 15},
        {"71 hours into the period: still within", wait(71h), Status::mandatoryWithinGrace,
         checkFile("2026-01-09T06:25:00.000Z"), period3, 1, 15},
        {"77 hours into the period: expired, no new sales", wait(6h), Status::mandatoryGraceExpired,
         checkFile("2026-01-09T12:25:00.000Z"), period3, 1, 15},
        {"a restart a minute later: no check, so sales go on for this run",
         [&] {
             // The expired start remains in its file. It blocks again only once a check has
             // confirmed the mandatory update anew.
             restart();
             clock.advance(1min);
         },
         Status::unknown, checkFile("2026-01-09T12:25:00.000Z"), period3, 0},
        {"the clock is set a day back: the success lies ahead, so it counts as none",
         [&] {
             restart();
             // From 12:26 on the 9th to 12:26 on the 8th. The stored success at 12:25 on the 9th
             // is now in the future, so a check is due at once. The start at 07:25 on the 6th is
             // then about 53 hours back, which is within the grace again.
             clock.setNow(clock.now().addDays(-1));
         },
         Status::mandatoryWithinGrace, checkFile("2026-01-08T12:26:00.000Z"), period3, 1, 15},
        {"the build becomes optional: the grace file goes", [&] {
             publish(15, false);
             clock.advance(6h);
         },
         Status::optional, checkFile("2026-01-08T18:26:00.000Z"), std::nullopt, 1, 15},
        {"a newer build, mandatory: a new period", [&] {
             publish(16, true);
             clock.advance(6h);
         },
         Status::mandatoryWithinGrace, checkFile("2026-01-09T00:26:00.000Z"), graceFile("2026-01-09T00:26:00.000Z"),
         1, 16},
        {"files left by build 13: ignored and the grace file deleted, so a check at once and a new period",
         [&] {
             // The time is only a minute old when the step checks. If the build were not compared,
             // no request would go out and the step would fail.
             folder.write(QString::fromLatin1(UpdateCacheStore::kFileName),
                          R"({"at":"2026-01-09T00:26:00.000Z","for_build":13})");
             // This start is far more than 72 hours back, so using it would give an expired grace
             // instead of a new period.
             folder.write(QString::fromLatin1(UpdateGraceStore::kFileName),
                          R"({"started_at":"2026-01-01T00:00:00.000Z","for_build":13})");
             restart();
             clock.advance(1min);
         },
         Status::mandatoryWithinGrace, checkFile("2026-01-09T00:27:00.000Z"), graceFile("2026-01-09T00:27:00.000Z"),
         1, 16},
    };
    // The central keeps its whole list of requests, so each step looks only at those from this
    // index on.
    qsizetype seen = 0;
    for (const Step& step : steps) {
        step.before();
        // Runs to its end before anything is read. When no check is due it sends nothing, and the
        // decision stays what it was.
        test::runTask(container->notifier(updateManagerProvider)->checkIfDue());
        const UpdateGateDecision& decision = container->read(updateDecisionProvider);
        EXPECT_EQ(decision.status, step.status) << step.what;
        // New sales stop in one status only; unknown lets them go on, as the steps after a restart
        // show.
        EXPECT_EQ(container->read(canStartNewSaleProvider), step.status != Status::mandatoryGraceExpired) << step.what;
        EXPECT_EQ(decision.latest ? std::optional(decision.latest->buildNumber) : std::nullopt, step.latest)
            << step.what;
        EXPECT_EQ(file(UpdateCacheStore::kFileName), step.checkFile) << step.what;
        EXPECT_EQ(file(UpdateGraceStore::kFileName), step.graceFile) << step.what;
        const QList<cloud::CloudRequest> all = central.requests();
        EXPECT_EQ(all.size() - seen, step.requests) << step.what;
        for (qsizetype i = seen; i < all.size(); ++i) {
            const cloud::CloudRequest& request = all[i];
            EXPECT_EQ(request.method, QStringLiteral("GET")) << step.what;
            EXPECT_EQ(request.path, kCheckPath) << step.what;
            // Compared as a whole text, so the order of the two parameters matters too.
            EXPECT_EQ(request.query, QStringLiteral("platform=windows&build=14")) << step.what;
            EXPECT_EQ(request.header("Accept"), QStringLiteral("application/json")) << step.what;
            EXPECT_EQ(request.header("X-Tillora-Client"), QStringLiteral("pos")) << step.what;
            // The check carries no tenant, credentials, cookie or locale; it says only which
            // client is asking, for which platform and which build.
            for (const char* name : {"X-Tillora-Locale", "X-Tenant", "Authorization", "Cookie"})
                EXPECT_FALSE(request.headers.contains(name)) << step.what << ": " << name;
        }
        seen = all.size();
    }
}

}  // namespace
