/*
 * Exercises the lock PIN notifier together with the providers that choose whose PIN it holds. The
 * account is the restaurant slug and the signed-in identifier joined by a colon, and LockStore
 * names its file after that account. Setting the identifier changes the account, and the digest is
 * then read asynchronously, so a test must let the event loop run before it expects a stored PIN
 * to verify.
 */
#include <gtest/gtest.h>

#include "async/next_turn.h"
#include "data/app_lock.h"
#include "data/auth_identifier.h"
#include "data/lock_account.h"
#include "data/lock_pin.h"
#include "data/lock_store.h"
#include "data/tenant_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace tillora::state;

namespace {

// The folder is declared before the container, so it is there first and is destroyed last, after
// the notifiers that may still use files in it.
class LockPinTest : public ::testing::Test {
protected:
    test::DecidedSupportFolder folder;
    Container container{{initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo"))}};

    std::shared_ptr<LockPin> lockPin() { return container.notifier(lockPinProvider); }
    bool loaded() { return container.read(lockPinProvider).has_value(); }
};

TEST_F(LockPinTest, LockAccountFollowsRestaurantAndIdentifier)
{
    // This container has no slug override, so both halves of the account fall back to "default".
    Container empty;
    EXPECT_EQ(empty.read(lockAccountProvider), QStringLiteral("default:default"));
    EXPECT_EQ(container.read(lockAccountProvider), QStringLiteral("demo:default"));
    container.notifier(authIdentifierProvider)->set(QStringLiteral("  Sara@Demo.TEST "));
    EXPECT_EQ(container.read(authIdentifierProvider), QStringLiteral("sara@demo.test"));
    EXPECT_EQ(container.read(lockAccountProvider), QStringLiteral("demo:sara@demo.test"));
    container.notifier(authIdentifierProvider)->set(QStringLiteral("   "));
    EXPECT_EQ(container.read(authIdentifierProvider), std::nullopt) << "blank is nobody";
    container.notifier(authIdentifierProvider)->set(QStringLiteral("x"));
    container.notifier(authIdentifierProvider)->clear();
    EXPECT_EQ(container.read(lockAccountProvider), QStringLiteral("demo:default"));
}

TEST_F(LockPinTest, PinIsWrongUntilTheFileIsReadThenRight)
{
    // The file is written before the identifier is set, so the read that follows finds it.
    LockStore::save(QStringLiteral("demo:sara"), hashLockPin(QStringLiteral("4821")));
    auto subscription = container.listen(lockPinProvider, [](auto&, auto&) {});
    container.notifier(authIdentifierProvider)->set(QStringLiteral("Sara"));
    // Without a digest in hand, verify answers false instead of waiting. Nothing may run the event
    // loop between setting the identifier and this line, or the read could finish first.
    EXPECT_FALSE(lockPin()->verify(QStringLiteral("4821"))) << "the read has not finished yet";
    ASSERT_TRUE(test::waitUntil([&] { return loaded(); }));
    EXPECT_TRUE(lockPin()->verify(QStringLiteral("4821")));
    EXPECT_FALSE(lockPin()->verify(QStringLiteral("4822")));
    EXPECT_EQ(lockPin()->account(), QStringLiteral("demo:sara"));
}

TEST_F(LockPinTest, SetPinStoresForTheSignedInAccountAndSurvivesANewStart)
{
    container.notifier(authIdentifierProvider)->set(QStringLiteral("Sara"));
    // The task runs to its end before the file is checked. What lands on disk is the digest, not
    // the PIN.
    test::runTask(lockPin()->setPin(QStringLiteral("1357")));
    EXPECT_TRUE(lockPin()->verify(QStringLiteral("1357")));
    EXPECT_EQ(folder.contents(LockStore::fileName(QStringLiteral("demo:sara"))),
              hashLockPin(QStringLiteral("1357")).toUtf8());

    // The same cashier typed differently shares the account and its file.
    Container later({initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo"))});
    later.notifier(authIdentifierProvider)->set(QStringLiteral(" SARA "));
    // Running hasPin to its end also leaves the digest loaded, so verify can answer right after it
    // without waitUntil.
    EXPECT_TRUE(test::runTask(later.notifier(lockPinProvider)->hasPin()));
    EXPECT_TRUE(later.notifier(lockPinProvider)->verify(QStringLiteral("1357")));
}

TEST_F(LockPinTest, ChangingTheAccountDropsThePinAndALateRead)
{
    LockStore::save(QStringLiteral("demo:sara"), hashLockPin(QStringLiteral("1111")));
    auto subscription = container.listen(lockPinProvider, [](auto&, auto&) {});
    container.notifier(authIdentifierProvider)->set(QStringLiteral("sara"));
    // Before Sara's read lands, Omar signs in: her digest must not become his.
    container.notifier(authIdentifierProvider)->set(QStringLiteral("omar"));
    // The turns give Sara's pending read a chance to land. Without them the checks below could
    // pass just because nothing had run yet.
    test::runTask(nextTurn());
    test::runTask(nextTurn());
    EXPECT_FALSE(loaded());
    EXPECT_FALSE(lockPin()->verify(QStringLiteral("1111")));
    EXPECT_FALSE(test::runTask(lockPin()->hasPin()));
}

TEST(AppLockTest, StartsUnlockedAndToggles)
{
    Container container;
    EXPECT_FALSE(container.read(appLockedProvider));
    container.notifier(appLockedProvider)->lock();
    EXPECT_TRUE(container.read(appLockedProvider));
    container.notifier(appLockedProvider)->unlock();
    EXPECT_FALSE(container.read(appLockedProvider));
}

}  // namespace
