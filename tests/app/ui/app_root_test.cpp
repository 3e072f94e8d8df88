/*
 * Checks which page the app's root picks from the restaurant code, token, lock, branch and
 * first-download marker, and how a refused sync pass or a ringing call affects it. start() builds
 * an AppRoot on overridden providers; the tests then change state through the container's
 * notifiers and let shows() wait until the route follows. Markers and the saved branch lie in the
 * fixture's support folder and must be written before the root reads them, or be read again after
 * an invalidate. Sync passes are not run but announced phase by phase, syncing first and then the
 * refusal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <QFile>

#include "async/clock.h"
#include "async/manual_clock.h"
#include "data/app_lock.h"
#include "data/available_branches.h"
#include "data/branch_store.h"
#include "data/sync/auth_token.h"
#include "data/sync/initial_download_store.h"
#include "data/sync/sync_controller.h"
#include "data/tenant_store.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/temp_support_folder.h"
#include "ui/app_root.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/lock_screen.h"
#include "ui/screens/tenant_picker_screen.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;
using tillora::test::waitUntil;

namespace {

Json branchList(int count)
{
    Json list = Json::array();
    // The ids are ten times the position, so branchList(2) holds 10 and 20. The tests that pick or
    // save branch 20 mean "Branch 2".
    for (int i = 1; i <= count; ++i)
        list.push_back({{"id", i * 10}, {"name", "Branch " + std::to_string(i)}});
    return list;
}

// A sync state the test announces as a pass would.
class ScriptedSyncController : public SyncController {
public:
    // Changes the phase and keeps the rest of the state. Announcing syncing marks the start of a
    // pass, which matters for how a later refusal is judged.
    void announce(SyncPhase phase) { setState(state().copyWith(phase)); }
};

// Kept outside the fixture because a plain function cannot capture anything. It lives on between
// tests, so the test that reads it sets it to 0 first.
int branchListLoads = 0;

QCoro::Task<Json> countedBranches(state::Ref)
{
    ++branchListLoads;
    co_return branchList(2);
}

QCoro::Task<Json> failingBranches(state::Ref)
{
    throw std::runtime_error("offline");
    // Never reached, but it makes this function a coroutine. Without it the exception would leave
    // the call itself instead of arriving through the task, as a failed load does.
    co_return Json();
}

QCoro::Task<Json> slowBranches(state::Ref)
{
    co_await sleepFor(std::chrono::seconds(5));
    co_return branchList(3);
}

class AppRootTest : public ::testing::Test {
protected:
    // A till with restaurant "acme" and whatever else the test passes.
    std::unique_ptr<AppRoot> start(std::vector<state::Override> overrides, const char* tenant = "acme")
    {
        // A null tenant leaves the override out, which is how a till without a restaurant code is
        // started.
        if (tenant)
            overrides.push_back(initialTenantSlugProvider.overrideWithValue(QString::fromLatin1(tenant)));
        // sync() relies on this override: it casts the notifier to ScriptedSyncController
        // unchecked.
        overrides.push_back(syncControllerProvider.overrideWith([] { return std::make_shared<ScriptedSyncController>(); }));
        auto root = std::make_unique<AppRoot>(std::move(overrides));
        root->resize(1280, 720);
        return root;
    }
    // A ready value, so the branch list has no loading or failing stage. Tests about those stages
    // override the provider with a coroutine instead.
    static state::Override branches(int count) { return availableBranchesProvider.overrideWithValue(branchList(count)); }

    // Puts the token straight into the notifier, without going through the sign-in page. The value
    // is the same each time, "tok-1".
    static void signIn(AppRoot& root) { root.container().notifier(authTokenProvider)->set(QStringLiteral("tok-1"), QStringLiteral("Sam")); }

    static bool shows(AppRoot& root, RootPage page, std::optional<qint64> branch = std::nullopt)
    {
        // Page and branch must match at the same moment. Leaving the branch out asks for a route
        // without one, not for any branch: a shell for branch 20 does not satisfy shows(root,
        // RootPage::shell).
        return waitUntil([&] { return root.route().page == page && root.route().branchId == branch; });
    }

    static ScriptedSyncController& sync(AppRoot& root)
    {
        return static_cast<ScriptedSyncController&>(*root.container().notifier(syncControllerProvider));
    }

    void markDownloaded(std::optional<qint64> branch)
    {
        // The marker is tied to restaurant and branch, so the name here must match the default
        // tenant of start(). A marker for branch 20 says nothing about the download without a
        // branch.
        folder.write(InitialDownloadStore::markerName(QStringLiteral("acme"), branch), "1");
    }

    // A member of the fixture, while the roots are locals of the tests, so the folder outlasts
    // each root that uses it.
    DecidedSupportFolder folder;
};

}  // namespace

TEST_F(AppRootTest, NoRestaurantCodeShowsTheRestaurantPicker)
{
    auto root = start({}, nullptr);
    // Read at once, without waiting: the route is settled when the constructor returns.
    EXPECT_EQ(root->route().page, RootPage::tenantPicker);
    EXPECT_NE(qobject_cast<TenantPickerScreen*>(root->overlays()->page()), nullptr);
}

TEST_F(AppRootTest, NoTokenShowsSignInAndLockedShowsTheLockScreen)
{
    auto root = start({branches(1)});
    EXPECT_EQ(root->route().page, RootPage::login);
    signIn(*root);
    root->container().notifier(appLockedProvider)->lock();
    EXPECT_TRUE(shows(*root, RootPage::lock));
    EXPECT_NE(qobject_cast<LockScreen*>(root->overlays()->page()), nullptr);
    root->container().notifier(appLockedProvider)->unlock();
    // The lock only covered the route. Unlocking leads back to what token and branch call for,
    // here the download, as no marker was written.
    EXPECT_TRUE(shows(*root, RootPage::firstDownload));
}

TEST_F(AppRootTest, OneBranchIsNotChosenForTheUser)
{
    auto root = start({branches(1)});
    signIn(*root);
    EXPECT_TRUE(shows(*root, RootPage::firstDownload, std::nullopt));
    // The branch stays unset even with a single one on offer, so the download and the shell both
    // run without a branch.
    EXPECT_EQ(root->container().read(selectedBranchProvider), std::nullopt);

    // The download marked done for no branch: the gate reads it again.
    markDownloaded(std::nullopt);
    root->container().invalidate(initialDownloadDoneProvider(std::nullopt));
    EXPECT_TRUE(shows(*root, RootPage::shell, std::nullopt));
}

TEST_F(AppRootTest, TwoBranchesAskAndTheChoiceMovesOnToTheDownload)
{
    auto root = start({branches(2)});
    signIn(*root);
    ASSERT_TRUE(shows(*root, RootPage::branchPicker));
    // The route carries the list for the picker to show.
    EXPECT_EQ(root->route().branches, branchList(2));

    root->container().notifier(selectedBranchProvider)->select(20);
    EXPECT_TRUE(shows(*root, RootPage::firstDownload, 20));
    // Choosing also saves the id as plain text.
    EXPECT_EQ(folder.contents("tillora_branch"), QByteArray("20"));
}

TEST_F(AppRootTest, SavedBranchWithItsDownloadGoesStraightToTheShell)
{
    branchListLoads = 0;
    // Written before start(), so the first look at the marker finds it and no invalidate is
    // needed.
    markDownloaded(20);
    auto root = start({initialSelectedBranchProvider.overrideWithValue(qint64(20)),
                       availableBranchesProvider.overrideWith(&countedBranches)});
    signIn(*root);
    EXPECT_TRUE(shows(*root, RootPage::shell, 20));
    EXPECT_EQ(branchListLoads, 0) << "a saved branch needs no branch list";
}

TEST_F(AppRootTest, BranchListThatFailsGoesOnWithoutABranch)
{
    auto root = start({availableBranchesProvider.overrideWith(&failingBranches)});
    signIn(*root);
    // A failed list is treated like having nothing to choose from, so a till that is offline moves
    // on rather than staying on the waiting page.
    EXPECT_TRUE(shows(*root, RootPage::firstDownload, std::nullopt));
}

TEST_F(AppRootTest, WaitsWhileTheBranchListLoads)
{
    // Set up before the root, so that the five-second sleep of slowBranches runs on this clock,
    // and destroyed after it.
    ManualClock clock;
    auto root = start({availableBranchesProvider.overrideWith(&slowBranches)});
    signIn(*root);
    EXPECT_TRUE(shows(*root, RootPage::waiting));
    root->show();
    tillora::test::saveScreenshot(root.get(), "root_waiting");
    // Exactly the length of the sleep. The test takes no real five seconds, and the three branches
    // then lead to the picker.
    clock.advance(std::chrono::seconds(5));
    EXPECT_TRUE(shows(*root, RootPage::branchPicker));
}

TEST_F(AppRootTest, RefusedTokenClearsTheBranchAndThenTheToken)
{
    auto root = start({initialSelectedBranchProvider.overrideWithValue(qint64(20)), branches(2)});
    // The override sets only the value in memory. The file is written by hand so that its absence
    // below shows it was really removed.
    folder.write("tillora_branch", "20");
    markDownloaded(20);
    signIn(*root);
    ASSERT_TRUE(shows(*root, RootPage::shell, 20));

    // The pass starts while "tok-1" is in place, so the refusal is about the token still held and
    // clears both branch and token.
    sync(*root).announce(SyncPhase::syncing);
    sync(*root).announce(SyncPhase::unauthorized);
    EXPECT_TRUE(shows(*root, RootPage::login));
    EXPECT_EQ(root->container().read(authTokenProvider), std::nullopt);
    EXPECT_EQ(root->container().read(selectedBranchProvider), std::nullopt);
    EXPECT_FALSE(QFile::exists(folder.filePath("tillora_branch")));
    EXPECT_EQ(root->container().read(tenantSlugProvider), QStringLiteral("acme")) << "the restaurant stays";

    // After signing in again the gate asks for the branch again.
    signIn(*root);
    // The marker for branch 20 is still there, but with the branch cleared the gate has to ask
    // before it can count.
    EXPECT_TRUE(shows(*root, RootPage::branchPicker));
}

TEST_F(AppRootTest, RefusalOfAPassStartedBeforeSignInLeavesTheFreshSignInAlone)
{
    auto root = start({initialSelectedBranchProvider.overrideWithValue(qint64(20)), branches(2)});
    folder.write("tillora_branch", "20");
    markDownloaded(20);
    sync(*root).announce(SyncPhase::syncing);  // the automatic pass, without a token
    signIn(*root);                             // the cashier signs in while it runs
    // The pass began with no token and one is there now, so the refusal is not about this sign-in.
    // Token, branch and page all have to stay.
    sync(*root).announce(SyncPhase::unauthorized);
    EXPECT_TRUE(shows(*root, RootPage::shell, 20));
    EXPECT_EQ(root->container().read(authTokenProvider), QStringLiteral("tok-1"));
    EXPECT_EQ(root->container().read(selectedBranchProvider), 20);

    // The next pass runs with the fresh token; its refusal counts.
    sync(*root).announce(SyncPhase::syncing);
    sync(*root).announce(SyncPhase::unauthorized);
    EXPECT_TRUE(shows(*root, RootPage::login));
}

TEST_F(AppRootTest, RefusalWithoutATokenClearsTheSavedBranch)
{
    auto root = start({initialSelectedBranchProvider.overrideWithValue(qint64(20)), branches(2)});
    folder.write("tillora_branch", "20");
    sync(*root).announce(SyncPhase::syncing);
    // No token at the start and none now, so this refusal does count. The login page was already
    // showing and gives no route change to wait for; the branch is therefore read straight away.
    sync(*root).announce(SyncPhase::unauthorized);
    EXPECT_EQ(root->container().read(selectedBranchProvider), std::nullopt);
    EXPECT_FALSE(QFile::exists(folder.filePath("tillora_branch")));
    signIn(*root);
    EXPECT_TRUE(shows(*root, RootPage::branchPicker));
}

TEST_F(AppRootTest, SignOutShowsSignInAndChangingRestaurantShowsThePicker)
{
    markDownloaded(std::nullopt);
    auto root = start({branches(1)});
    signIn(*root);
    ASSERT_TRUE(shows(*root, RootPage::shell));
    // The branch goes before the token, the same order as after a refusal, so a later sign-in does
    // not start with the former branch.
    root->container().notifier(selectedBranchProvider)->clear();
    root->container().notifier(authTokenProvider)->clear();
    EXPECT_TRUE(shows(*root, RootPage::login));
    root->container().notifier(tenantSlugProvider)->changeRestaurant();
    EXPECT_TRUE(shows(*root, RootPage::tenantPicker));
}

TEST_F(AppRootTest, PagePushedAboveTheRouteStaysWhenTheRouteChanges)
{
    auto root = start({branches(1)});
    root->show();
    auto* page = new OverlayPanel();
    // The panel is open as soon as this returns; the task just waits for its result and is picked
    // up at the end.
    auto pending = root->overlays()->open(page, {.placement = OverlayPlacement::fill, .dismissible = false});
    signIn(*root);
    EXPECT_TRUE(shows(*root, RootPage::firstDownload));
    // Signing in swaps the login page for the download underneath. The panel must be neither
    // closed nor replaced by that.
    ASSERT_EQ(root->overlays()->openPanels().size(), 1u);
    EXPECT_EQ(root->overlays()->openPanels().front(), page);
    page->dismiss();
    // Dismissing ends the task without a value.
    EXPECT_FALSE(tillora::test::runTask(std::move(pending)).has_value());
}

TEST_F(AppRootTest, IncomingCallLiesAboveDialogsAndHidesWhileLocked)
{
    auto root = start({branches(1)});
    root->show();
    auto* dialog = new OverlayPanel();
    auto pending = root->overlays()->open(dialog, {});
    int cardsMade = 0;
    // Takes a function that makes the card rather than the card itself, because locking removes
    // the card and unlocking needs a new one. The count goes from 1 to 2.
    root->setIncomingCall([&cardsMade] {
        ++cardsMade;
        auto* card = new QWidget();
        card->setObjectName(QStringLiteral("incoming_call_card"));
        return card;
    });
    ASSERT_NE(root->overlays()->topContent(), nullptr);
    EXPECT_EQ(root->overlays()->topContent()->objectName(), QStringLiteral("incoming_call_card"));
    EXPECT_EQ(root->overlays()->openPanels().size(), 1u) << "the dialog stays below the call";

    root->container().notifier(appLockedProvider)->lock();
    // Null although the dialog is still open: topContent() tells of the call layer, not of panels.
    // Nobody is signed in here, and the lock hides the card all the same.
    EXPECT_EQ(root->overlays()->topContent(), nullptr);
    root->container().notifier(appLockedProvider)->unlock();
    ASSERT_NE(root->overlays()->topContent(), nullptr);
    EXPECT_EQ(cardsMade, 2) << "a fresh card for the call that still rings";

    // An empty function means the call is over and takes the card away.
    root->setIncomingCall({});
    EXPECT_EQ(root->overlays()->topContent(), nullptr);
    dialog->dismiss();
    EXPECT_FALSE(tillora::test::runTask(std::move(pending)).has_value());
}
