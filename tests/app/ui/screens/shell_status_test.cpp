// The status pieces where the cashier meets them: in the shell's app bar.
#include <gtest/gtest.h>

#include <chrono>

#include "app/data/sync/fake_sync_service.h"
#include "app/ui/screens/screen_fixture.h"
#include "async/detached_task.h"
#include "async/manual_clock.h"
#include "cloud/notification_endpoints.h"
#include "cloud/standin_cloud.h"
#include "cloud/sync_endpoints.h"
#include "data/repositories/repository_providers.h"
#include "data/local/app_database_provider.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/sync/connectivity.h"
#include "data/sync/sync_controller.h"
#include "data/tenant_store.h"
#include "data/user_permissions.h"
#include "support/fake_link_state.h"
#include "support/no_central_api.h"
#include "support/run_task.h"
#include "ui/screens/shell.h"
#include "ui/widgets/connectivity_chip.h"
#include "ui/widgets/notification_bell.h"
#include "ui/widgets/sync_status_bar.h"

using namespace tillora;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

class ShellStatusTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(cloud.start());
        // Replaces the fixture's plain container before any widget is built on it. The cloud is
        // started first, because its address is read here for the override.
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            initialTenantSlugProvider.overrideWithValue(QString::fromLatin1(cloud::demo::kTenant)),
            tenantBaseUrlProvider.overrideWithValue(cloud.apiBaseUrl()),
            linkStateProvider.overrideWithValue(link),
            test::noCentralApi(),
            syncServiceProvider.overrideWithValue(service),
            userPermissionsProvider.overrideWithValue(PermissionState::everything()),
        });
        container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kCashierToken));
    }
    void TearDown() override
    {
        // The order matters: the page goes first because its widgets read from the container, then
        // the database is closed while the container can still provide it, and the base fixture
        // drops the container last.
        host->setPage(nullptr);
        runTask(container->read(appDatabaseProvider)->close());
        ScreenFixture::TearDown();
    }

    // Built with the fixture, before SetUp() runs, so it is in place before the container and the
    // shell are made.
    ManualClock clock;
    cloud::StandinCloud cloud;
    std::shared_ptr<FakeLinkState> link = std::make_shared<FakeLinkState>(QStringList{"ethernet"});
    std::shared_ptr<FakeSyncService> service = std::make_shared<FakeSyncService>();
};

TEST_F(ShellStatusTest, TheAppBarCarriesTheChipTheBellAndTheStrip)
{
    // Put into the cloud before the shell exists, so the bell can find all three from the start.
    for (int i = 0; i < 3; ++i)
        cloud::addNotification(cloud.state(), 1, Json{{"type", "order_ready"}, {"title", "Order ready"}});
    // The strip below shows the 2 as pushed and the 40 as pulled; the 1 does not appear in its
    // text.
    service->report = SyncReport{{2, 1}, {40}};
    resizeWindow(1280, 800);
    auto* shell = present(new Shell(*container));
    clock.advance(400ms);
    // The pass is started without waiting for its end, since the clock moves only by hand: the
    // second added below lets its timed steps come due.
    runDetached(container->notifier(syncControllerProvider)->syncNow(), QStringLiteral("test-pass"));
    clock.advance(1s);
    auto* bell = shell->findChild<NotificationBell*>();
    ASSERT_NE(bell, nullptr);
    ASSERT_NE(shell->findChild<ConnectivityChip*>(), nullptr);
    auto* strip = shell->findChild<SyncStatusBar*>();
    ASSERT_NE(strip, nullptr);
    // The count arrives some time after the shell is shown, so it is awaited. The strip and the
    // chip are read after this.
    ASSERT_TRUE(waitUntil([&] { return bell->count() == 3; }));
    EXPECT_EQ(strip->line().text, "Synced · pushed 2, pulled 40");
    EXPECT_EQ(shell->findChild<ConnectivityChip*>()->status().title, "Connected");
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        shoot(QStringLiteral("shell_status_%1").arg(QLatin1String(language)));
    }
}

// A real pass against the stand-in cloud over the local database: one
// offline sale goes up, the cloud's products come down.
class RealPassTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(cloud.start());
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            initialTenantSlugProvider.overrideWithValue(QString::fromLatin1(cloud::demo::kTenant)),
            tenantBaseUrlProvider.overrideWithValue(cloud.apiBaseUrl()),
            linkStateProvider.overrideWithValue(link),
            test::noCentralApi(),
        });
        container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kCashierToken));
    }
    void TearDown() override
    {
        // Page, database, container: the same order as in the fixture above, for the same reason.
        host->setPage(nullptr);
        runTask(container->read(appDatabaseProvider)->close());
        ScreenFixture::TearDown();
    }

    ManualClock clock;
    cloud::StandinCloud cloud;
    std::shared_ptr<FakeLinkState> link = std::make_shared<FakeLinkState>(QStringList{"ethernet"});
};

TEST_F(RealPassTest, TheStripReportsWhatThePassDid)
{
    for (int id = 1; id <= 3; ++id) {
        // The day in updated_at is the id behind a fixed 0, so the pattern gives valid times for
        // ids 1 to 9 only.
        cloud::sync_state::products(cloud.state())
            .push_back(Json{{"id", id}, {"uuid", "p-" + std::to_string(id)}, {"name", "Dish " + std::to_string(id)},
                            {"price", 4.5}, {"updated_at", "2026-01-0" + std::to_string(id) + "T10:00:00Z"}});
    }
    NewSale sale;
    sale.type = QStringLiteral("takeaway");
    sale.status = QStringLiteral("completed");
    sale.currency = QStringLiteral("USD");
    sale.branchId = 1;
    sale.total = 5.0;
    // One Tea at 5.0 equals both the total and the cash tendered below, so the amounts of the sale
    // agree.
    sale.lines = {NewSaleLine{std::nullopt, QStringLiteral("Tea"), 1, 5.0, 0.0}};
    sale.tenders = {NewSaleTender{QStringLiteral("cash"), 5.0, QStringLiteral("USD")}};
    sale.checkout = Json{{"register_id", 3}};
    // Stored before the pass starts, so it is the one order waiting to go up.
    runTask(container->read(orderRepositoryProvider)->createSale(sale));

    auto* strip = present(new SyncStatusBar(*container));
    EXPECT_EQ(strip->line().text, "Idle");
    runDetached(container->notifier(syncControllerProvider)->syncNow(), QStringLiteral("test-pass"));
    // Waits for the end of the pass whatever its outcome. The next check tells success from
    // failure and prints the state when it is not idle.
    ASSERT_TRUE(waitUntil([&] { return container->read(syncControllerProvider).phase != SyncPhase::syncing; }));
    EXPECT_EQ(container->read(syncControllerProvider).phase, SyncPhase::idle)
        << container->read(syncControllerProvider).toString().toStdString();
    EXPECT_EQ(strip->line().text, "Synced · pushed 1, pulled 3");
    // The strip gives the till's own count; this looks at what the cloud really holds.
    EXPECT_EQ(cloud::sync_state::orders(cloud.state()).size(), 1u);
}

}  // namespace
