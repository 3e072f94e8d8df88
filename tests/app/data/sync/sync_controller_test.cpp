/*
 * Checks how the sync controller starts, folds and ends passes, using a fake service and a clock
 * that moves only when a test advances it. A started pass stays under way until the clock moves
 * one second, so a test can look at the state, or make further requests, in the middle of it. The
 * fake's report and failure decide how a pass ends, and its counter shows how many were started.
 * Two smaller groups cover the text forms of the engine state and the pairing of sign-in token and
 * cashier name.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "async/detached_task.h"
#include "async/manual_clock.h"
#include "data/diagnostics.h"
#include "data/remote/api_exception.h"
#include "data/sync/auth_token.h"
#include "data/sync/sync_controller.h"
#include "sql/sql_error.h"
#include "app/data/sync/fake_sync_service.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

class SyncControllerTest : public ::testing::Test {
protected:
    // The order of these members matters: the container's override needs the service to exist
    // already, and destruction runs backwards, so the container goes first and the clock last.
    ManualClock clock;
    std::shared_ptr<test::FakeSyncService> service = std::make_shared<test::FakeSyncService>();
    state::Container container{{syncServiceProvider.overrideWithValue(service)}};

    SyncEngineState current() { return container.read(syncControllerProvider); }
    // Runs one whole pass. It is started detached because waiting for it here would block: it ends
    // only once the clock is advanced on the next line.
    void pass()
    {
        runDetached(container.notifier(syncControllerProvider)->syncNow(), QStringLiteral("test"));
        clock.advance(1s);
    }
};

TEST_F(SyncControllerTest, ACallDuringAPassRunsExactlyOneMorePassAfterIt)
{
    // Two pushed and one not, with 40 pulled: the text form below shows this as 2/3, the total
    // being 2 + 1.
    service->report = SyncReport{{2, 1}, {40}};
    auto controller = container.notifier(syncControllerProvider);
    runDetached(controller->syncNow(), QStringLiteral("first"));
    EXPECT_EQ(current().phase, SyncPhase::syncing);
    const auto during = current();
    bool secondReturned = false;
    // The lambda captures nothing on purpose. It is a temporary, gone after this statement, while
    // its coroutine may still be suspended; parameters are kept in the coroutine's own frame,
    // captures would not be.
    runDetached([](bool& returned, std::shared_ptr<SyncController> c) -> QCoro::Task<> {
        co_await c->syncNow();
        returned = true;
    }(secondReturned, controller), QStringLiteral("second"));
    // The clock stands still during this wait, so the second call can only have returned without
    // waiting for the pass.
    ASSERT_TRUE(test::waitUntil([&] { return secondReturned; })) << "a call during a pass returns at once";
    EXPECT_EQ(current(), during) << "and changes nothing yet";
    for (int i = 0; i < 3; ++i)
        runDetached(controller->syncNow(), QStringLiteral("more"));
    EXPECT_EQ(service->passes, 1);

    clock.advance(1s);
    EXPECT_EQ(service->passes, 2) << "the remembered request runs as soon as the pass ends";
    EXPECT_EQ(current().phase, SyncPhase::syncing);
    EXPECT_EQ(current().report, (SyncReport{{2, 1}, {40}})) << "the first pass's result stays while the next runs";
    clock.advance(1s);
    EXPECT_EQ(service->passes, 2) << "the calls during the first pass folded into one";
    EXPECT_EQ(current().phase, SyncPhase::idle);
    // The second pass ended at the two-second mark, where the clock still stands; the end of the
    // first, one second earlier, would not match.
    EXPECT_EQ(current().lastSynced, clock.now());
    EXPECT_FALSE(current().message);
    EXPECT_EQ(current().report->toString(), QStringLiteral("SyncReport(pushed: 2/3, pulled: 40)"));
    clock.advance(5s);
    EXPECT_EQ(service->passes, 2);
}

TEST_F(SyncControllerTest, AwaitingARequestEndsWithThePassThatCoversIt)
{
    auto controller = container.notifier(syncControllerProvider);
    // An empty state means the request is still waiting. Shared ownership keeps the target alive
    // for the coroutine even if a failed assertion leaves the test early.
    struct Waited {
        std::optional<SyncEngineState> state;
    };
    const auto await = [&](std::shared_ptr<Waited> into) {
        runDetached([](std::shared_ptr<Waited> out, std::shared_ptr<SyncController> c) -> QCoro::Task<> {
            out->state = co_await c->syncAndWait();
        }(into, controller), QStringLiteral("await"));
    };

    // Idle: the pass it starts.
    auto alone = std::make_shared<Waited>();
    service->report = SyncReport{{1, 0}, {3}};
    await(alone);
    EXPECT_EQ(service->passes, 1);
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return alone->state.has_value(); }));
    EXPECT_EQ(alone->state->phase, SyncPhase::idle);
    EXPECT_EQ(alone->state->report, (SyncReport{{1, 0}, {3}}));

    // During a pass: not that pass (it may have read the rows before this
    // request's sale was stored), but the one after it.
    runDetached(controller->syncNow(), QStringLiteral("running"));
    auto covered = std::make_shared<Waited>();
    await(covered);
    // The fake looks at failure and report when a pass ends. Set now and cleared before the third
    // pass ends, this fails the second pass alone, and the remembered request still gets its own
    // pass.
    service->failure = [] { return std::make_exception_ptr(ApiException(ApiErrorKind::network, "Network unavailable")); };
    clock.advance(1s);
    // Gives a waiter that was wrongly resumed the chance to store its state before the check that
    // it has none.
    QCoreApplication::processEvents();
    EXPECT_FALSE(covered->state) << "the running pass does not cover a request made during it";
    EXPECT_EQ(service->passes, 3);
    service->failure = nullptr;
    service->report = SyncReport{{0, 0}, {9}};
    clock.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return covered->state.has_value(); }));
    EXPECT_EQ(covered->state->phase, SyncPhase::idle);
    EXPECT_EQ(covered->state->report, (SyncReport{{0, 0}, {9}}));
    EXPECT_EQ(service->passes, 3);
}

// A fault of the program ends the pass like any failure, and is also logged
// under the pass's tag; being offline or refused is not.
TEST_F(SyncControllerTest, FailuresMapToPhasesAndKeepTheLastSuccess)
{
    // The diagnostics are global: they are reset and started only once the temporary folder
    // exists, so that the log lands there, and reset again at the end for the tests that follow.
    Diagnostics::resetForTesting();
    test::DecidedSupportFolder folder;
    Diagnostics::init();
    const auto loggedPasses = [&] {
        const QString log =
            QString::fromUtf8(folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()));
        qsizetype count = 0;
        for (const QStringView line : QStringView(log).split(u'\n'))
            count += line.startsWith(u"--- ") && line.endsWith(u" sync");
        return count;
    };
    pass();
    const auto lastSynced = current().lastSynced;
    // Moves away from the time of the success, so that a failed pass that stamped lastSynced would
    // show.
    clock.advance(1min);

    struct Case {
        std::function<std::exception_ptr()> failure;
        SyncPhase phase;
        QString message;
        bool logged;
    };
    // API and SQLite errors are expected in operation and stay out of the log; other exceptions
    // are logged. The 404 case has an empty message, which still has to be present, not absent.
    const std::vector<Case> cases = {
        {[] { return std::make_exception_ptr(ApiException(ApiErrorKind::network, "Network unavailable")); },
         SyncPhase::offline, "Network unavailable", false},
        {[] { return std::make_exception_ptr(ApiException(ApiErrorKind::unauthorized, "Unauthenticated.", 401)); },
         SyncPhase::unauthorized, "Unauthenticated.", false},
        {[] { return std::make_exception_ptr(ApiException(ApiErrorKind::server, "HTTP 503", 503)); },
         SyncPhase::error, "HTTP 503", false},
        {[] { return std::make_exception_ptr(ApiException(ApiErrorKind::http, "", 404)); }, SyncPhase::error, "", false},
        {[] { return std::make_exception_ptr(sql::SqlError(13, "database or disk is full")); }, SyncPhase::error,
         "SQLite error 13: database or disk is full", false},
        {[] { return std::make_exception_ptr(std::runtime_error("type error: id is not a number")); },
         SyncPhase::error, "type error: id is not a number", true},
        {[] { return std::make_exception_ptr(std::logic_error("holder read before it was set")); }, SyncPhase::error,
         "holder read before it was set", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The log grows from case to case, so each one is judged by the difference: the last goes
        // from 1 to 2.
        const qsizetype before = loggedPasses();
        service->failure = c.failure;
        pass();
        EXPECT_EQ(current().phase, c.phase);
        ASSERT_TRUE(current().message.has_value());
        EXPECT_EQ(current().message->toStdString(), c.message.toStdString());
        EXPECT_EQ(current().lastSynced, lastSynced);
        EXPECT_EQ(current().report, SyncReport{});
        EXPECT_EQ(loggedPasses() - before, c.logged ? 1 : 0);
    }
    service->failure = nullptr;
    pass();
    EXPECT_EQ(current().phase, SyncPhase::idle);
    EXPECT_FALSE(current().message) << "the next successful pass clears the message";
    Diagnostics::resetForTesting();
}

TEST(SyncEngineStateTest, TextForms)
{
    EXPECT_EQ(toString(SyncPhase::unauthorized), QStringLiteral("SyncPhase.unauthorized"));
    SyncEngineState state;
    // A missing time is written as null, but a missing message leaves nothing after the last
    // comma.
    EXPECT_EQ(state.toString(), QStringLiteral("SyncEngineState(idle, lastSynced: null, )"));
    state.lastSynced = QDateTime(QDate(2026, 1, 5), QTime(9, 30, 1, 250));
    state = state.copyWith(SyncPhase::offline, QStringLiteral("Network unavailable"));
    EXPECT_EQ(state.toString(),
              QStringLiteral("SyncEngineState(offline, lastSynced: 2026-01-05 09:30:01.250, Network unavailable)"));
    EXPECT_FALSE(state.copyWith(SyncPhase::syncing).message) << "copyWith without a message clears it";
}

TEST(AuthTokenTest, TokenAndCashierNameLiveAndDieTogether)
{
    state::Container container;
    int notified = 0;
    auto subscription = container.listen(authTokenProvider, [&](auto&, auto&) { ++notified; });
    auto token = container.notifier(authTokenProvider);
    EXPECT_FALSE(container.read(authTokenProvider));

    token->set(std::nullopt, QStringLiteral("Sara"));
    EXPECT_FALSE(token->cashierName()) << "no token, no name";

    token->set(QStringLiteral("t1"), QStringLiteral("Sara"));
    EXPECT_EQ(container.read(authTokenProvider), QStringLiteral("t1"));
    EXPECT_EQ(token->cashierName(), QStringLiteral("Sara"));
    const int afterSignIn = notified;

    // The first argument is the token the name was fetched with. A stale or absent token, an empty
    // name and an unchanged name are each refused with false; true means the name was replaced.
    EXPECT_FALSE(token->updateCashierName(QStringLiteral("t0"), QStringLiteral("Omar"))) << "another user's reply";
    EXPECT_FALSE(token->updateCashierName(std::nullopt, QStringLiteral("Omar")));
    EXPECT_FALSE(token->updateCashierName(QStringLiteral("t1"), QString()));
    EXPECT_FALSE(token->updateCashierName(QStringLiteral("t1"), QStringLiteral("Sara")));
    EXPECT_EQ(token->cashierName(), QStringLiteral("Sara"));
    EXPECT_TRUE(token->updateCashierName(QStringLiteral("t1"), QStringLiteral("Omar")));
    EXPECT_EQ(token->cashierName(), QStringLiteral("Omar"));
    EXPECT_EQ(notified, afterSignIn) << "a new name notifies nobody";

    token->clear();
    EXPECT_FALSE(container.read(authTokenProvider));
    EXPECT_FALSE(token->cashierName());
}

}  // namespace
