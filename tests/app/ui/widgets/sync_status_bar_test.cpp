/*
 * Runs sync passes against a fake service and checks the text, tone and icon the status strip
 * shows for each outcome, along with the small badges for row states. A pass starts detached and
 * stays in progress until the manual clock moves on, which lets a test look at the strip both
 * during and after it. The service object is shared between fixture and container, so changing its
 * report or failure decides how the next pass ends.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <QVBoxLayout>

#include "app/data/sync/fake_sync_service.h"
#include "app/ui/screens/screen_fixture.h"
#include "async/detached_task.h"
#include "async/manual_clock.h"
#include "data/remote/api_exception.h"
#include "data/sync/sync_controller.h"
#include "ui/widgets/sync_badge.h"
#include "ui/widgets/sync_status_bar.h"

using namespace tillora;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

class SyncStatusBarTest : public ScreenFixture {
protected:
    // Builds the page in a fixed order: the strip is the column's first item and the row of badges
    // its second. The Screenshots test finds the row by that position.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{syncServiceProvider.overrideWithValue(service)});
        auto* page = new QWidget;
        page->setProperty("tilloraRole", QStringLiteral("page"));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        strip = new SyncStatusBar(*container);
        column->addWidget(strip);
        auto* badges = new QHBoxLayout;
        badges->setContentsMargins(16, 16, 16, 16);
        // BadgesTellEachRowState reads the badges by index in this order.
        for (SyncStatus status : {SyncStatus::synced, SyncStatus::pendingPush, SyncStatus::conflict})
            badges->addWidget(new SyncBadge(status, page));
        badges->addStretch();
        column->addLayout(badges);
        column->addStretch();
        present(page);
        resizeWindow(560, 90);
    }

    // Runs one pass to its end. Without an argument the failure is emptied, so an error set by an
    // earlier call does not leak into this pass; the report is left as it was.
    void pass(std::function<std::exception_ptr()> failure = {})
    {
        service->failure = std::move(failure);
        runDetached(container->notifier(syncControllerProvider)->syncNow(), QStringLiteral("test-pass"));
        clock.advance(1s);
        // The strip is read right after this call, so pending events have to be handled first.
        QApplication::processEvents();
    }
    // Returns a maker rather than an exception, so a new one is created whenever the service asks.
    // Kind and message are captured by value and outlive this call.
    static std::function<std::exception_ptr()> apiFailure(ApiErrorKind kind, QString message)
    {
        return [kind, message] { return std::make_exception_ptr(ApiException(kind, message)); };
    }

    ManualClock clock;
    std::shared_ptr<FakeSyncService> service = std::make_shared<FakeSyncService>();
    // Owned by the page through its layout; the fixture just keeps a pointer for the checks.
    SyncStatusBar* strip = nullptr;
};

TEST_F(SyncStatusBarTest, EveryRowOfTheStrip)
{
    EXPECT_EQ(strip->height(), 26);
    EXPECT_EQ(strip->line().text, "Idle");
    EXPECT_EQ(strip->line().tone, TiloTone::success);

    // Two orders pushed, one skipped, 40 products pulled; the skipped one is not told.
    service->report = SyncReport{{2, 1}, {40}};
    pass();
    EXPECT_EQ(strip->line().text, "Synced · pushed 2, pulled 40");
    EXPECT_EQ(strip->line().icon, "cloud-done");

    // The same start as in pass(), but the clock stands still, which holds the pass in its running
    // phase for the next three checks.
    runDetached(container->notifier(syncControllerProvider)->syncNow(), QStringLiteral("test-pass"));
    QApplication::processEvents();
    EXPECT_EQ(strip->line().text, "Syncing…");
    EXPECT_EQ(strip->line().tone, TiloTone::info);
    EXPECT_TRUE(strip->isSpinning());
    clock.advance(1s);
    QApplication::processEvents();
    EXPECT_FALSE(strip->isSpinning());

    struct Row {
        std::function<std::exception_ptr()> failure;
        const char* text;
        TiloTone tone;
        const char* icon;
    };
    // Network and unauthorized failures get fixed wording and drop the message, while http puts it
    // after "Sync error: ". An empty message therefore leaves nothing after the colon.
    const std::vector<Row> rows = {
        {apiFailure(ApiErrorKind::network, "down"), "Offline — will retry when back online", TiloTone::neutral,
         "cloud-off"},
        {apiFailure(ApiErrorKind::unauthorized, "Unauthenticated."), "Session expired — please sign in again",
         TiloTone::error, "lock"},
        {apiFailure(ApiErrorKind::http, "Order refused"), "Sync error: Order refused", TiloTone::error, "error"},
        {apiFailure(ApiErrorKind::http, ""), "Sync error: ", TiloTone::error, "error"},
    };
    for (const Row& row : rows) {
        pass(row.failure);
        EXPECT_EQ(strip->line().text, QString::fromUtf8(row.text));
        EXPECT_EQ(strip->line().tone, row.tone);
        EXPECT_EQ(strip->line().icon, QString::fromUtf8(row.icon));
    }

    // A failure without a message reads "unknown" in the current language.
    SyncEngineState noMessage = SyncEngineState{}.copyWith(SyncPhase::error);
    // Described directly, because failures made by apiFailure carry a message, even if it is
    // empty. A missing message is a different case and gets a word of its own.
    EXPECT_EQ(describeSyncState(AppLocalizations::english(), noMessage).text, "Sync error: unknown");
    EXPECT_NE(describeSyncState(AppLocalizations(QStringLiteral("ar")), noMessage).text, "Sync error: unknown");
}

TEST_F(SyncStatusBarTest, BadgesTellEachRowState)
{
    const auto badges = host->findChildren<SyncBadge*>();
    ASSERT_EQ(badges.size(), 3);
    EXPECT_EQ(badges[0]->label(), "Synced");
    EXPECT_EQ(badges[0]->tone(), TiloTone::success);
    EXPECT_EQ(badges[1]->label(), "Pending");
    EXPECT_EQ(badges[1]->tone(), TiloTone::warning);
    EXPECT_EQ(badges[2]->label(), "Conflict");
    EXPECT_EQ(badges[2]->tone(), TiloTone::error);
    EXPECT_TRUE(badges[2]->hasIcon());
}

TEST_F(SyncStatusBarTest, Screenshots)
{
    service->report = SyncReport{{2, 1}, {40}};
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        // The badges take their language when made: make them again.
        for (auto* badge : host->findChildren<SyncBadge*>()) {
            auto* layout = badge->parentWidget()->layout()->itemAt(1)->layout();
            // Position, status and parent must be read before the delete below, which also takes
            // the old badge out of the layout.
            const int index = layout->indexOf(badge);
            auto* fresh = new SyncBadge(badge->status(), badge->parentWidget());
            delete badge;
            // Going back in at the same index keeps the order synced, pending, conflict.
            // insertWidget belongs to QBoxLayout, hence the cast; the row is a QHBoxLayout.
            static_cast<QBoxLayout*>(layout)->insertWidget(index, fresh);
        }
        // With no failure given, this pass succeeds and the strip shows the report set above,
        // whatever the previous language round ended with.
        pass();
        shoot(QStringLiteral("sync_strip_synced_%1").arg(QLatin1String(language)));
        pass(apiFailure(ApiErrorKind::http, QStringLiteral("The given data was invalid.")));
        shoot(QStringLiteral("sync_strip_error_%1").arg(QLatin1String(language)));
        pass(apiFailure(ApiErrorKind::network, QStringLiteral("down")));
        shoot(QStringLiteral("sync_strip_offline_%1").arg(QLatin1String(language)));
    }
}

}  // namespace
