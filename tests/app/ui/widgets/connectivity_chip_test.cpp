/*
 * Drives the connectivity chip and the status panel it opens with a fake link, a fake sync service
 * and a hand-moved clock. start() builds a container and a page with the chip, and has to run
 * before the other helpers, which use both. beginPass() leaves a sync pass running until the clock
 * moves on, while finishPass() carries it through to success or a chosen failure. Tests then
 * compare what the chip shows with what the panel shows, since both must follow the same link,
 * sync phase and offline switch.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <QHBoxLayout>
#include <QLabel>

#include "app/data/sync/fake_sync_service.h"
#include "app/ui/screens/screen_fixture.h"
#include "async/detached_task.h"
#include "async/manual_clock.h"
#include "data/local/app_database_provider.h"
#include "data/remote/api_exception.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "data/sync/pending_push_count.h"
#include "data/sync/sync_controller.h"
#include "data/tenant_store.h"
#include "support/run_task.h"
#include "support/fake_link_state.h"
#include "ui/widgets/connection_status_panel.h"
#include "ui/widgets/connectivity_chip.h"
#include "ui/widgets/progress_ring.h"

using namespace tillora;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

// How the link stands in a case: known up, known down, or not known yet.
enum class LinkIs { up, down, unknown };

// The fixture may be started several times in one test: each start() replaces the container, page
// and chip, while the clock, service and link live on. Pointers to an earlier chip or panel must
// not be used after that.
class ConnectivityChipTest : public ScreenFixture {
protected:
    // A fresh container over the fake link and the fake pass.
    void start(LinkIs link)
    {
        // The fakes have to be in the list before the container is built from it, so that the
        // chip's first read already meets them.
        std::vector<state::Override> overrides{syncServiceProvider.overrideWithValue(service),
                                               linkStateProvider.overrideWithValue(fakeLink),
                                               initialTenantSlugProvider.overrideWithValue(QStringLiteral("acme"))};
        // This stream never sends a value, so the link stays unknown whatever the fake link
        // reports.
        if (link == LinkIs::unknown)
            overrides.push_back(connectivityStreamProvider.overrideWith([](state::Ref&, state::StreamSink<bool>) {}));
        fakeLink->set(link == LinkIs::down ? QStringList{"none"} : QStringList{"wifi"});
        // The database belongs to the container of the previous start, so it is closed while that
        // container still exists. On the first start there is none and the call does nothing.
        closeDatabase();
        container = std::make_unique<state::Container>(std::move(overrides));
        auto* page = new QWidget;
        page->setProperty("tilloraRole", QStringLiteral("page"));
        // As in the app bar: a row that gives the chip its preferred size.
        auto* bar = new QHBoxLayout(page);
        bar->setContentsMargins(24, 24, 24, 24);
        // The chip keeps working from the container it is given here. Adding it to the bar makes
        // the page its parent, so the fixture's pointer does not own it.
        chip = new ConnectivityChip(*container);
        bar->addWidget(chip, 0, Qt::AlignTop);
        bar->addStretch();
        present(page);
    }

    // Ends a pass with `failure` (nothing: success) and leaves the phase it gives.
    void finishPass(std::function<std::exception_ptr()> failure = {})
    {
        // The service keeps this function until it is replaced. An empty one means that passes
        // succeed.
        service->failure = std::move(failure);
        beginPass();
        // The fake pass waits on the manual clock, so one second of it lets the pass end; the
        // event round then delivers the result to the widgets.
        clock.advance(1s);
        QApplication::processEvents();
    }
    void beginPass()
    {
        // The pass is started without being awaited, so this returns while it is still running and
        // a test can look at the syncing state.
        runDetached(container->notifier(syncControllerProvider)->syncNow(), QStringLiteral("test-pass"));
        QApplication::processEvents();
    }
    static std::function<std::exception_ptr()> apiFailure(ApiErrorKind kind, const char* message = "failed")
    {
        // The lambda copies the pointer and not the text, so the message must outlive it, as a
        // string literal does. An exception is made afresh on each call.
        return [kind, message] { return std::make_exception_ptr(ApiException(kind, QString::fromUtf8(message))); };
    }

    void TearDown() override
    {
        // The page goes first, so that no chip or panel is still watching the container when its
        // database closes.
        host->setPage(nullptr);
        closeDatabase();
        ScreenFixture::TearDown();
    }
    void closeDatabase()
    {
        // Asking whether the provider exists avoids opening a database merely to close it in tests
        // that never used one.
        if (container && container->exists(appDatabaseProvider))
            runTask(container->read(appDatabaseProvider)->close());
    }

    // One offline sale stored as the register stores it: pending.
    void storeSale()
    {
        NewSale sale;
        sale.type = QStringLiteral("takeaway");
        sale.status = QStringLiteral("completed");
        sale.currency = QStringLiteral("USD");
        sale.branchId = 1;
        // The amounts agree: one Tea at 5.0 makes the total 5.0, and the cash tender covers it in
        // full.
        sale.total = 5.0;
        sale.lines = {NewSaleLine{std::nullopt, QStringLiteral("Tea"), 1, 5.0, 0.0}};
        sale.tenders = {NewSaleTender{QStringLiteral("cash"), 5.0, QStringLiteral("USD")}};
        sale.checkout = Json{{"register_id", 3}};
        runTask(container->read(orderRepositoryProvider)->createSale(sale));
    }

    // Clicks the chip and hands back the panel on top of the host, or null if that is not a status
    // panel, so callers assert on it. The second event round picks up what the first one may have
    // queued.
    ConnectionStatusPanel* openPanel()
    {
        QTest::mouseClick(chip, Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        return qobject_cast<ConnectionStatusPanel*>(host->topPanel());
    }

    // The notifier can only flip the switch, so the current value is compared first. Asking twice
    // for the same value therefore leaves it unchanged.
    void setWorkOffline(bool on)
    {
        if (container->read(manualOfflineProvider) != on)
            container->notifier(manualOfflineProvider)->toggle();
        QApplication::processEvents();
    }

    ManualClock clock;
    // One service serves every start() of a test, so its pass count and its last failure carry
    // over from one container to the next.
    std::shared_ptr<FakeSyncService> service = std::make_shared<FakeSyncService>();
    std::shared_ptr<FakeLinkState> fakeLink = std::make_shared<FakeLinkState>();
    ConnectivityChip* chip = nullptr;
};

// The first fields set up a case and the ones from expected onwards say what must be shown. The
// texts are UTF-8 and may hold an ellipsis, so they are compared through QString::fromUtf8.
struct LinkRow {
    const char* name;
    bool workOffline;
    LinkIs link;
    // What the last pass left: none, or a failure kind, or a running pass.
    enum { none, offlinePhase, unauthorizedPhase, errorPhase, syncingPhase } phase;
    Link expected;
    const char* title;
    const char* detail;
    const char* icon;
    TiloTone tone;
};

TEST_F(ConnectivityChipTest, EveryRowOfTheLinkTable)
{
    // The rows pin which condition wins when several hold. The offline switch beats a refused
    // sign-in, the refused sign-in beats a link that is down or unknown, and a link that is down
    // beats a running pass. With the link up, a running pass shows as syncing and a network
    // failure as unstable, while a server failure still reads as connected.
    const std::vector<LinkRow> rows = {
        {"switch wins over a refused sign-in", true, LinkIs::up, LinkRow::unauthorizedPhase, Link::manualOffline,
         "Working offline", "You chose to work without syncing", "cloud-off", TiloTone::info},
        {"refused sign-in while down", false, LinkIs::down, LinkRow::unauthorizedPhase, Link::signedOut, "Signed out",
         "Sign in again to sync", "lock", TiloTone::error},
        {"refused sign-in, link unknown", false, LinkIs::unknown, LinkRow::unauthorizedPhase, Link::signedOut,
         "Signed out", "Sign in again to sync", "lock", TiloTone::error},
        {"link not known yet", false, LinkIs::unknown, LinkRow::none, Link::connecting, "Connecting…",
         "Checking your internet connection", "cloud-sync", TiloTone::info},
        {"link down while a pass runs", false, LinkIs::down, LinkRow::syncingPhase, Link::offline, "Offline",
         "You can keep working offline", "cloud-off", TiloTone::warning},
        {"link up and syncing", false, LinkIs::up, LinkRow::syncingPhase, Link::syncing, "Syncing…",
         "Updating your data with the cloud", "sync", TiloTone::info},
        {"up but the last pass lost the network", false, LinkIs::up, LinkRow::offlinePhase, Link::unstable,
         "Connecting…", "The connection is not stable right now", "cloud-sync", TiloTone::info},
        {"up after a failed pass", false, LinkIs::up, LinkRow::errorPhase, Link::online, "Connected",
         "Internet connection is available", "cloud-done", TiloTone::success},
        {"up and idle", false, LinkIs::up, LinkRow::none, Link::online, "Connected", "Internet connection is available",
         "cloud-done", TiloTone::success},
    };
    for (const LinkRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new container per row keeps the phase left by one case from leaking into the next.
        start(row.link);
        QApplication::processEvents();
        switch (row.phase) {
        case LinkRow::none:
            break;
        case LinkRow::offlinePhase:
            finishPass(apiFailure(ApiErrorKind::network));
            break;
        case LinkRow::unauthorizedPhase:
            finishPass(apiFailure(ApiErrorKind::unauthorized));
            break;
        case LinkRow::errorPhase:
            finishPass(apiFailure(ApiErrorKind::server));
            break;
        case LinkRow::syncingPhase:
            // A failure left by an earlier row may still be set on the service. It does not matter
            // here, because the checks run before this pass ends.
            beginPass();
            break;
        }
        // The switch is set after the pass, so in the first row the sign-in has already been
        // refused when working offline must take over.
        setWorkOffline(row.workOffline);

        EXPECT_EQ(chip->status().link, row.expected);
        EXPECT_EQ(chip->status().title, QString::fromUtf8(row.title));
        EXPECT_EQ(chip->status().icon, QString::fromUtf8(row.icon));
        EXPECT_EQ(chip->status().tone, row.tone);
        EXPECT_EQ(chip->accessibleName(), QStringLiteral("Connection status: ") + QString::fromUtf8(row.title));
        // The ring has to be absent, not merely hidden, in every state but syncing.
        EXPECT_EQ(chip->findChild<ProgressRing*>() != nullptr, row.expected == Link::syncing);

        auto* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->statusHeader()->title(), QString::fromUtf8(row.title));
        EXPECT_EQ(panel->statusHeader()->detail(), QString::fromUtf8(row.detail));
        // isVisibleTo() asks whether the note would show along with the panel, so the result does
        // not depend on the window being on screen.
        EXPECT_EQ(panel->note()->isVisibleTo(panel), chip->status().isDisconnected());
        panel->dismiss();
        QApplication::processEvents();
        clock.advance(1s);  // lets a pass still running end before the next case
        QApplication::processEvents();
    }
}

TEST_F(ConnectivityChipTest, SyncSectionRowsAndTheWaitingCountTexts)
{
    start(LinkIs::up);
    QApplication::processEvents();
    // The panel stays open for the whole test, so the checks also prove that its rows follow later
    // passes without being reopened.
    auto* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->syncSection()->mainLine(), "Not synced yet");
    EXPECT_EQ(panel->syncSection()->tone(), TiloTone::neutral);
    EXPECT_EQ(chip->badgeCount(), 0);

    // The pass starts at 09:04:59 and ends one second later at 09:05:00. The text 09:05 thus shows
    // that the end of the pass is recorded, not its start.
    clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(9, 4, 59)));
    finishPass();
    EXPECT_EQ(panel->syncSection()->mainLine(), "Synced");
    EXPECT_EQ(panel->syncSection()->secondLine(), "Last sync: 09:05");
    EXPECT_EQ(panel->syncSection()->tone(), TiloTone::success);

    beginPass();
    EXPECT_EQ(panel->syncSection()->mainLine(), "Syncing…");
    EXPECT_FALSE(panel->syncNowButton()->isEnabled());
    EXPECT_EQ(panel->syncNowButton()->title(), "Syncing…");
    clock.advance(1s);
    QApplication::processEvents();

    // The refusal is reported in the sync section alone. The link itself is up, so the chip goes
    // on saying Connected.
    finishPass(apiFailure(ApiErrorKind::http, "refused"));
    EXPECT_EQ(panel->syncSection()->mainLine(), "Some data could not be synced");
    EXPECT_EQ(panel->syncSection()->tone(), TiloTone::error);
    EXPECT_EQ(chip->status().title, "Connected");
}

TEST_F(ConnectivityChipTest, WaitingSalesShowInTheBadgeAndTheSyncSection)
{
    start(LinkIs::up);
    QApplication::processEvents();
    auto* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Before the count has its first value a badge of 0 would prove nothing, so the test waits for
    // the query to answer.
    ASSERT_TRUE(waitUntil([&] { return container->read(pendingPushCountProvider).hasValue(); }));
    EXPECT_EQ(chip->badgeCount(), 0);
    EXPECT_EQ(panel->syncSection()->mainLine(), "Not synced yet");

    // The store's query streams refresh a moment after a write, on their own
    // timer: the test's clock stands still meanwhile.
    const auto badgeShows = [&](qint64 count) { return waitUntil([&] { return chip->badgeCount() == count; }); };
    storeSale();
    ASSERT_TRUE(badgeShows(1));
    EXPECT_EQ(panel->syncSection()->mainLine(), "1 operation waiting to sync");
    EXPECT_EQ(panel->syncSection()->tone(), TiloTone::info);
    storeSale();
    ASSERT_TRUE(badgeShows(2));
    // The second sale moves the text from the singular form to the plural one.
    EXPECT_EQ(panel->syncSection()->mainLine(), "2 operations waiting to sync");
    shoot(QStringLiteral("connection_panel_waiting_en"));
    // The language changes with the panel open, so the second picture shows the same two waiting
    // sales in Arabic.
    setLanguage(QStringLiteral("ar"));
    shoot(QStringLiteral("connection_panel_waiting_ar"));
}

TEST_F(ConnectivityChipTest, SyncNowFromThePanel)
{
    start(LinkIs::up);
    QApplication::processEvents();
    auto* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    auto* button = panel->syncNowButton();
    EXPECT_EQ(button->objectName(), "connection_sync_now");
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(panel->canSync());

    // A failed pass reads "Sync now" again; the failure shows in the state.
    service->failure = apiFailure(ApiErrorKind::network);
    QTest::mouseClick(button, Qt::LeftButton);
    // The click sets the busy flag at once, before the clock moves or events run, which is what
    // keeps a quick second click from starting another pass.
    EXPECT_TRUE(panel->isBusy());
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);  // ignored while busy
    clock.advance(1s);
    QApplication::processEvents();
    // Two clicks were sent, and a count of one shows that the second was dropped.
    EXPECT_EQ(service->passes, 1);
    EXPECT_FALSE(panel->isBusy());
    EXPECT_FALSE(panel->hasSynced());
    EXPECT_EQ(button->title(), "Sync now");
    EXPECT_TRUE(button->isEnabled());
    // The link is up but the pass failed on the network, which is the unstable row of the link
    // table.
    EXPECT_EQ(panel->statusHeader()->detail(), "The connection is not stable right now");

    // An empty function makes the next pass succeed.
    service->failure = {};
    QTest::mouseClick(button, Qt::LeftButton);
    clock.advance(1s);
    QApplication::processEvents();
    EXPECT_TRUE(panel->hasSynced());
    EXPECT_EQ(button->title(), "Synced successfully");
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // One failed pass and one good pass make two; the click on the disabled button after the
    // success adds none.
    EXPECT_EQ(service->passes, 2);

    // A new opening starts with fresh flags.
    panel->dismiss();
    QApplication::processEvents();
    // The dismissed panel must not be touched again, so the pointer is taken anew.
    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->hasSynced());
    EXPECT_EQ(panel->syncNowButton()->title(), "Sync now");
}

TEST_F(ConnectivityChipTest, SyncNowWhileWorkingOfflineStillRunsAPass)
{
    start(LinkIs::up);
    setWorkOffline(true);
    auto* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // canSync() is false while working offline, yet the button stays enabled: a sync asked for by
    // hand runs all the same. The pass does not turn the offline switch off, so the chip keeps its
    // text.
    EXPECT_FALSE(panel->canSync());
    EXPECT_TRUE(panel->syncNowButton()->isEnabled());
    QTest::mouseClick(panel->syncNowButton(), Qt::LeftButton);
    clock.advance(1s);
    QApplication::processEvents();
    EXPECT_EQ(service->passes, 1);
    EXPECT_EQ(panel->syncNowButton()->title(), "Synced successfully");
    EXPECT_EQ(chip->status().title, "Working offline");
}

TEST_F(ConnectivityChipTest, WorkOfflineAndGoOnlineCloseThePanel)
{
    start(LinkIs::up);
    QApplication::processEvents();
    auto* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->workOfflineButton()->objectName(), "connection_work_offline");
    EXPECT_EQ(panel->workOfflineButton()->title(), "Work offline");
    // This one button flips the switch in both directions and closes the panel each time, so the
    // panel has to be opened again to read its new title.
    QTest::mouseClick(panel->workOfflineButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(container->read(manualOfflineProvider));
    EXPECT_EQ(host->topPanel(), nullptr);
    EXPECT_EQ(chip->status().title, "Working offline");

    panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->workOfflineButton()->title(), "Go online");
    QTest::mouseClick(panel->workOfflineButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(container->read(manualOfflineProvider));
    EXPECT_EQ(chip->status().title, "Connected");
    EXPECT_EQ(host->topPanel(), nullptr);

    // A click outside does not close it; "Close" does.
    panel = openPanel();
    // The point lies 5 pixels in from the bottom left corner, far below the chip in the top bar.
    QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(5, host->height() - 5));
    QApplication::processEvents();
    EXPECT_EQ(host->topPanel(), panel);
    QTest::mouseClick(panel->findChild<QPushButton*>("connection_close"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(host->topPanel(), nullptr);
}

TEST_F(ConnectivityChipTest, Screenshots)
{
    start(LinkIs::up);
    QApplication::processEvents();
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        resizeWindow(260, 90);
        // Each round starts with the link up and a network failure, which gives the unstable chip.
        finishPass(apiFailure(ApiErrorKind::network));
        shoot(QStringLiteral("connectivity_chip_unstable_%1").arg(QLatin1String(language)));
        setWorkOffline(true);
        shoot(QStringLiteral("connectivity_chip_working_offline_%1").arg(QLatin1String(language)));
        setWorkOffline(false);
        // A good pass clears the failed phase, so that the panel opens in its connected state.
        finishPass();
        resizeWindow(640, 760);
        auto* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        shoot(QStringLiteral("connection_panel_connected_%1").arg(QLatin1String(language)));
        beginPass();
        shoot(QStringLiteral("connection_panel_syncing_%1").arg(QLatin1String(language)));
        // The running pass is ended before the link drops, so none is left over when the next
        // language starts its own.
        clock.advance(1s);
        QApplication::processEvents();
        fakeLink->goOffline();
        QApplication::processEvents();
        shoot(QStringLiteral("connection_panel_offline_%1").arg(QLatin1String(language)));
        // The link comes back up so that the Arabic round begins from the same state as the
        // English one.
        fakeLink->goOnline();
        panel->dismiss();
        QApplication::processEvents();
    }
}

}  // namespace
