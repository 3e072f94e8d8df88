/*
 * Checks when the automatic sync starts a pass, using a fake link and a fake service that counts
 * passes. A pass needs a link and the offline switch off, and it starts when that combined state
 * turns from false to true. `start` builds the container and waits for the first link check; after
 * a change that may start a pass, `settle` moves the manual clock on by the second a pass takes.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "async/manual_clock.h"
#include "data/sync/auto_sync.h"
#include "data/sync/connectivity.h"
#include "data/sync/manual_offline.h"
#include "support/fake_link_state.h"
#include "support/run_task.h"
#include "app/data/sync/fake_sync_service.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

class AutoSyncTest : public ::testing::Test {
protected:
    void start(QStringList kinds)
    {
        link = std::make_shared<test::FakeLinkState>(std::move(kinds));
        std::shared_ptr<platform::LinkState> asLink = link;
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            syncServiceProvider.overrideWithValue(service), linkStateProvider.overrideWithValue(asLink)});
        // Reading the provider sets the automatic sync going, so both overrides have to be in the
        // container by then.
        container->read(autoSyncProvider);
        // The first check lands on the next turn of the event loop.
        ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityStreamProvider).isLoading(); }));
        settle();
    }
    // Lets a started pass finish.
    void settle() { clock.advance(1s); }
    void toggleOffline() { container->notifier(manualOfflineProvider)->toggle(); }

    // Declared first so that it is destroyed last, after the container and whatever in it still
    // waits for the clock.
    ManualClock clock;
    std::shared_ptr<test::FakeSyncService> service = std::make_shared<test::FakeSyncService>();
    std::shared_ptr<test::FakeLinkState> link;
    std::unique_ptr<state::Container> container;
};

TEST_F(AutoSyncTest, StartWithALinkSyncsOnceAfterTheFirstCheck)
{
    start({QStringLiteral("wifi")});
    EXPECT_EQ(service->passes, 1);
    EXPECT_EQ(link->checks, 1);
}

TEST_F(AutoSyncTest, StartWithoutALinkWaitsForOne)
{
    start({QStringLiteral("none")});
    EXPECT_EQ(service->passes, 0);
    link->set({});  // an empty list reads as offline too
    EXPECT_EQ(service->passes, 0);
    link->goOnline();
    settle();
    EXPECT_EQ(service->passes, 1);
}

TEST_F(AutoSyncTest, OnlyTheFalseToTrueEdgeStartsAPass)
{
    start({QStringLiteral("ethernet")});
    // Online stays true from one list to the next, so there is no edge and the count stays 1.
    link->set({QStringLiteral("ethernet"), QStringLiteral("wifi")});  // a second adapter comes up
    settle();
    EXPECT_EQ(service->passes, 1);
    link->goOffline();
    link->goOnline();
    settle();
    EXPECT_EQ(service->passes, 2) << "lost then back: one pass";
}

TEST_F(AutoSyncTest, WorkingOfflineHoldsPassesBackUntilSwitchedOffWithALink)
{
    start({QStringLiteral("none")});
    toggleOffline();
    link->goOnline();
    settle();
    EXPECT_EQ(service->passes, 0) << "the switch is on when the link returns";
    toggleOffline();
    settle();
    EXPECT_EQ(service->passes, 1) << "switching it off while the link is up";

    // None of these three steps makes the combined state true: the switch goes on, the link goes
    // down, and the switch goes off without a link. The pass comes with the link that follows,
    // making 2.
    toggleOffline();
    link->goOffline();
    toggleOffline();
    settle();
    EXPECT_EQ(service->passes, 1) << "switched off while the link is down";
    link->goOnline();
    settle();
    EXPECT_EQ(service->passes, 2);
}

TEST(ManualOfflineTest, StartsOffAndToggles)
{
    // toggle() returns the new state, here true and then false.
    state::Container container;
    EXPECT_FALSE(container.read(manualOfflineProvider));
    EXPECT_TRUE(container.notifier(manualOfflineProvider)->toggle());
    EXPECT_FALSE(container.notifier(manualOfflineProvider)->toggle());
}

TEST(ConnectivityTest, OnlineWhenAnyKindIsNotNone)
{
    EXPECT_FALSE(isOnline({}));
    EXPECT_FALSE(isOnline({QStringLiteral("none")}));
    EXPECT_TRUE(isOnline({QStringLiteral("none"), QStringLiteral("mobile")}));
}

}  // namespace
