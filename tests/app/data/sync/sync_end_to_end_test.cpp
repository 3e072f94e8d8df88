#include <gtest/gtest.h>

#include "app/data/sync/sync_pass_fixture.h"
#include "data/sync/auto_sync.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "support/fake_link_state.h"

using namespace tillora;
using namespace tillora::cloud;
using tillora::test::runTask;
using tillora::test::waitUntil;

namespace {

// The till as it runs: the automatic sync kept alive over a link the test
// switches, the pass going to the stand-in over TCP.
class SyncEndToEndTest : public test::SyncPassTest {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        auto overrides = SyncPassTest::extraOverrides();
        std::shared_ptr<platform::LinkState> asLink = link;
        overrides.push_back(linkStateProvider.overrideWithValue(asLink));
        return overrides;
    }
    // Starts the automatic sync and lets the first link check land.
    void startAutoSync()
    {
        container->read(autoSyncProvider);
        ASSERT_TRUE(waitUntil([&] { return !container->read(connectivityStreamProvider).isLoading(); }));
    }
    SyncPhase phase() { return container->read(syncControllerProvider).phase; }
    // The pass the link or the switch just started, to its end.
    SyncEngineState finishStartedPass()
    {
        EXPECT_EQ(phase(), SyncPhase::syncing) << "a pass should have started";
        EXPECT_TRUE(waitUntil([&] { return phase() != SyncPhase::syncing; }));
        const SyncEngineState state = container->read(syncControllerProvider);
        if (state.phase == SyncPhase::idle)
            waitForCacheRefresh();
        return state;
    }
    void linkReturns()
    {
        QFile::remove(folder.filePath(QLatin1String(PosCacheStore::tablesFile)));
        link->goOffline();
        link->goOnline();
    }
    // How many orders the cloud holds under this uuid.
    static qsizetype pushesOf(CloudState& state, const QString& uuid)
    {
        qsizetype count = 0;
        for (const auto& order : sync_state::orders(state))
            count += order.value("uuid", std::string()) == uuid.toStdString();
        return count;
    }

    std::shared_ptr<test::FakeLinkState> link = std::make_shared<test::FakeLinkState>();
};

TEST_F(SyncEndToEndTest, TheLinksReturnAndTheEndOfWorkingOfflineStartAPass)
{
    startAutoSync();
    EXPECT_EQ(phase(), SyncPhase::idle) << "no link, no pass";
    const OrderRow first = storeSale();

    linkReturns();
    EXPECT_EQ(finishStartedPass().phase, SyncPhase::idle);
    EXPECT_EQ(statusOf("orders", first.uuid), QStringLiteral("synced"));

    container->notifier(manualOfflineProvider)->toggle();  // working offline
    const OrderRow second = storeSale();
    const auto before = cloud.requests().size();
    linkReturns();
    EXPECT_EQ(phase(), SyncPhase::idle) << "while working offline the link starts nothing";
    EXPECT_EQ(cloud.requests().size(), before);

    QFile::remove(folder.filePath(QLatin1String(PosCacheStore::tablesFile)));
    container->notifier(manualOfflineProvider)->toggle();
    EXPECT_EQ(finishStartedPass().phase, SyncPhase::idle);
    EXPECT_EQ(statusOf("orders", second.uuid), QStringLiteral("synced"));
}

TEST_F(SyncEndToEndTest, ASaleStoredWhileTheCloudIsDownIsPushedOnceWhenItIsBack)
{
    // Find a free port, then leave it with nothing listening: the cloud is down.
    quint16 port = 0;
    {
        StandinCloud probe;
        ASSERT_TRUE(probe.start());
        port = probe.port();
    }
    makeContainer(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port));
    link->goOnline();
    startAutoSync();
    // The first check found a link; refused at once, the pass may be over already.
    EXPECT_TRUE(waitUntil([&] { return phase() == SyncPhase::offline; })) << "the cloud is down";

    const OrderRow sale = storeSale();
    EXPECT_EQ(syncNow().phase, SyncPhase::offline) << "the register asks for a pass after the sale";
    EXPECT_EQ(statusOf("orders", sale.uuid), QStringLiteral("pending_push"));

    StandinCloud back(StandinCloud::Options{.port = port});
    ASSERT_TRUE(back.start()) << back.errorString().toStdString();
    linkReturns();
    const SyncEngineState state = finishStartedPass();
    ASSERT_EQ(state.phase, SyncPhase::idle) << state.toString().toStdString();
    EXPECT_EQ(state.report->push.pushed, 1);
    EXPECT_EQ(statusOf("orders", sale.uuid), QStringLiteral("synced"));

    EXPECT_EQ(syncNow().phase, SyncPhase::idle);
    EXPECT_EQ(back.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/register-offline")).size(), 1)
        << "pushed once, and only once";
    EXPECT_EQ(pushesOf(back.state(), sale.uuid), 1);
}

TEST_F(SyncEndToEndTest, AReplyLostAfterTheCloudStoredTheSaleGivesNoSecondOrder)
{
    const OrderRow sale = storeSale();
    // The HTTP layer sends a request once more by itself when the connection
    // drops before the reply: lose both answers, so the till sees the loss.
    sync_state::loseRepliesAfterStoring(cloud.state(), 2);

    SyncEngineState state = syncNow();
    EXPECT_EQ(state.phase, SyncPhase::offline);
    EXPECT_EQ(statusOf("orders", sale.uuid), QStringLiteral("pending_push"));
    EXPECT_EQ(pushesOf(cloud.state(), sale.uuid), 1) << "the cloud has it";

    state = syncNow();
    ASSERT_EQ(state.phase, SyncPhase::idle) << state.toString().toStdString();
    EXPECT_EQ(state.report->toString(), QStringLiteral("SyncReport(pushed: 0/1, pulled: 0)"))
        << "the cloud had it: not created again";
    const auto stored = runTask(orders()->getByUuid(sale.uuid));
    EXPECT_EQ(stored->syncStatus, SyncStatus::synced);
    EXPECT_EQ(stored->serverId, sync_state::orders(cloud.state())[0]["id"].get<qint64>());
    EXPECT_EQ(pushesOf(cloud.state(), sale.uuid), 1);

    const auto pushes = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/register-offline")).size();
    EXPECT_EQ(syncNow().phase, SyncPhase::idle);
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/register-offline")).size(), pushes)
        << "a synced sale is never sent again";
}

}  // namespace
