/*
 * Runs the whole application root instead of a bare shell. Tenant, branch, rights and the mark of
 * a finished first download are given up front, so setting a token is the last step before the
 * root shows the shell. The test then locks, unlocks and signs out, and waits for each route
 * change with waitUntil, because the new page need not be there when the notifier call returns.
 */
#include <gtest/gtest.h>

#include <memory>

#include "data/app_lock.h"
#include "data/branch_store.h"
#include "data/root_route.h"
#include "data/sync/auth_token.h"
#include "data/sync/initial_download_store.h"
#include "data/sync/sync_controller.h"
#include "data/tenant_store.h"
#include "data/user_permissions.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"
#include "ui/app_root.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/shell.h"
#include "ui/screens/shell_side_nav.h"

namespace tillora {
namespace {

// A sync controller that never runs a pass.
class IdleSyncController : public SyncController {};

TEST(ShellInRootTest, TheRootShowsTheShellAndAFreshOneOnHomeAfterUnlocking)
{
    test::DecidedSupportFolder folder;
    // The marker is named for the same tenant and branch as the overrides below, acme and 20, so
    // these values have to change together.
    folder.write(InitialDownloadStore::markerName(QStringLiteral("acme"), qint64(20)), "1");
    AppRoot root({initialTenantSlugProvider.overrideWithValue(QStringLiteral("acme")),
                  initialSelectedBranchProvider.overrideWithValue(qint64(20)),
                  syncControllerProvider.overrideWith([] { return std::make_shared<IdleSyncController>(); }),
                  userPermissionsProvider.overrideWithValue(PermissionState::everything())});
    root.resize(1280, 720);
    root.show();
    root.container().notifier(authTokenProvider)->set(QStringLiteral("tok-1"), QStringLiteral("Sam"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<Shell*>(root.overlays()->page()) != nullptr; }));
    auto* shell = qobject_cast<Shell*>(root.overlays()->page());
    // Leaves Home first; otherwise Home after unlocking would not tell a new shell from a kept
    // one.
    shell->select(navItemFor(shell->filtered(), QStringLiteral("About")));
    ASSERT_EQ(shell->selected()->label, QStringLiteral("About"));
    EXPECT_EQ(shell->sideNav()->tiles().size(), 39u);  // the user's permissions reach the menu

    root.container().notifier(appLockedProvider)->lock();
    ASSERT_TRUE(test::waitUntil([&] { return root.route().page == RootPage::lock; }));
    root.container().notifier(appLockedProvider)->unlock();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<Shell*>(root.overlays()->page()) != nullptr; }));
    // Looked up again, since `shell` points to the page from before the lock.
    auto* fresh = qobject_cast<Shell*>(root.overlays()->page());
    EXPECT_EQ(fresh->selected()->label, QStringLiteral("Home"));
    EXPECT_TRUE(fresh->isCollapsed());

    // Signing out from the shell goes back to sign-in.
    fresh->signOut();
    EXPECT_TRUE(test::waitUntil([&] { return root.route().page == RootPage::login; }));
    EXPECT_EQ(root.container().read(tenantSlugProvider), std::optional<QString>(QStringLiteral("acme")));
}

}  // namespace
}  // namespace tillora
