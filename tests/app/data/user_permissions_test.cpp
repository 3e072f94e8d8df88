/*
 * Follows a cashier's permissions from the sign-in to what the till allows. Setting the identifier
 * and the token makes userPermissionsProvider ask the central for accounts/me; a usable role gives
 * the set of keys, which is also cached under tenant and identifier, and a failed or unusable
 * answer falls back to that cache. The same reply carries the user's name, which goes to the token
 * holder and the saved account. Most tests script the next reply, invalidate the provider and wait
 * with settled(), so the order of these three steps matters.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "app/data/account_cloud_fixture.h"
#include "data/auth_identifier.h"
#include "data/permissions_cache.h"
#include "data/saved_users_notifier.h"
#include "data/sync/auth_token.h"
#include "data/user_permissions.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::state;
using namespace std::chrono_literals;

namespace {

class UserPermissionsTest : public test::AccountCloudTest {
protected:
    void SetUp() override
    {
        test::AccountCloudTest::SetUp();
        // The callback does nothing; the subscription is held so that the provider has a listener
        // while the tests change what it depends on.
        watching = std::make_unique<Subscription>(container->listen(userPermissionsProvider, [](auto&, auto&) {}));
    }
    // Ends the subscription while the container of the base fixture is still there.
    void TearDown() override { watching.reset(); }

    // The identifier is set before the token, so the new token is not paired with the previous
    // user's identifier, under which its set would be cached.
    void signInAs(const char* identifier, const char* token)
    {
        container->notifier(authIdentifierProvider)->set(QString::fromUtf8(identifier));
        container->notifier(authTokenProvider)->set(QString::fromUtf8(token));
    }
    // Does not wait: while a fetch is under way it gives none(), not the earlier set.
    PermissionState current() { return currentPermissions(container->read(userPermissionsProvider)); }
    PermissionState settled()
    {
        // An ASSERT cannot be used in a function that returns a value, so running out of time is
        // only recorded and the state of that moment is returned.
        EXPECT_TRUE(test::waitUntil([&] { return container->read(userPermissionsProvider).isData(); }));
        return current();
    }

    std::unique_ptr<Subscription> watching;
};

// Compared as a list, so the order counts as well as the keys.
const QStringList kCashierKeys{QStringLiteral("admin.pos.index"), QStringLiteral("admin.orders.index"),
                               QStringLiteral("admin.orders.create"), QStringLiteral("admin.customers.index"),
                               QStringLiteral("admin.cash_sessions.create")};

TEST_F(UserPermissionsTest, CashierGetsTheRoleKeysAndTheyAreCachedForItsLockAccount)
{
    signInAs("cashier", cloud::demo::kCashierToken);
    EXPECT_EQ(current(), PermissionState::none()) << "not known while loading";
    // With no set known, nothing is allowed; loading does not open anything for a moment.
    EXPECT_FALSE(allowed(current(), QStringLiteral("orders"), QStringLiteral("index")));

    const auto state = settled();
    EXPECT_EQ(state.keys(), kCashierKeys);
    EXPECT_TRUE(allowed(state, QStringLiteral("orders"), QStringLiteral("index")));
    // The hyphen in the resource is matched to the underscore in the key: cash-sessions with
    // create is admin.cash_sessions.create.
    EXPECT_TRUE(allowed(state, QStringLiteral("cash-sessions"), QStringLiteral("create")));
    EXPECT_FALSE(allowed(state, QStringLiteral("products"), QStringLiteral("edit")));
    // The account is the tenant and the identifier joined by a colon.
    EXPECT_EQ(PermissionsCache::load(QStringLiteral("demo:cashier")), state);
    EXPECT_EQ(cloud->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/accounts/me")).last()
                  .header("Authorization"),
              QStringLiteral("Bearer ") + QString::fromUtf8(cloud::demo::kCashierToken));
}

// An empty key list means opposite things by role: a super admin gets everything, whereas the
// waiter in the next test gets a set without keys, which allows nothing.
TEST_F(UserPermissionsTest, SuperAdminWithNoKeysMayDoEverythingAndIsNotCached)
{
    signInAs("owner", cloud::demo::kOwnerToken);
    const auto state = settled();
    EXPECT_EQ(state.form(), PermissionState::Form::everything);
    EXPECT_TRUE(allowed(state, QStringLiteral("stock-movements"), QStringLiteral("destroy")));
    // Nothing is stored for this form, so the cache has no set for the owner to fall back to.
    EXPECT_EQ(PermissionsCache::load(QStringLiteral("demo:owner")), std::nullopt);
    EXPECT_EQ(container->notifier(authTokenProvider)->cashierName(), QStringLiteral("Olive Owner"));
}

// Keys that are listed win over the super_admin name, repeated keys count once, and a reply
// wrapped in "body" is read like a bare one.
TEST_F(UserPermissionsTest, RoleShapesOfTheReply)
{
    struct Case {
        const char* reply;
        PermissionState expected;
    } cases[] = {
        {R"({"role":{"name":"super_admin","permissions":["admin.orders.index"]}})",
         PermissionState::ofKeys({QStringLiteral("admin.orders.index")})},
        {R"({"role":{"name":"waiter","permissions":[]}})", PermissionState::ofKeys({})},
        {R"({"role":{"name":"cashier","permissions":["admin.orders.index","admin.orders.index"]}})",
         PermissionState::ofKeys({QStringLiteral("admin.orders.index")})},
        {R"({"body":{"role":{"name":"x","permissions":["admin.a.b"]}}})",
         PermissionState::ofKeys({QStringLiteral("admin.a.b")})},
    };
    signInAs("cashier", cloud::demo::kCashierToken);
    // Lets the fetch from the sign-in finish first; otherwise it could take the reply scripted for
    // the first row.
    settled();
    for (const auto& c : cases) {
        cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"), cloud::CloudReply::json(200, Json::parse(c.reply)));
        container->invalidate(userPermissionsProvider);
        // Each row expects a set that differs from the one before it, so a value left over from
        // the previous fetch would not pass.
        EXPECT_EQ(settled(), c.expected) << c.reply;
    }
    // Every accepted set replaces the file, so it holds the last row's key alone.
    EXPECT_EQ(*folder.contents(PermissionsCache::fileName(QStringLiteral("demo:cashier"))), QByteArray(R"(["admin.a.b"])"));
}

TEST_F(UserPermissionsTest, FailuresAndRepliesWithoutARoleFallBackToTheCache)
{
    signInAs("cashier", cloud::demo::kCashierToken);
    // This good reply fills the cache that all rows below fall back to.
    settled();
    struct Case {
        const char* name;
        cloud::CloudReply reply;
    } cases[] = {
        {"no role", cloud::CloudReply::json(200, Json::parse(R"({"name":"Mina Cashier"})"))},
        {"role null", cloud::CloudReply::json(200, Json::parse(R"({"role":null})"))},
        {"permissions null", cloud::CloudReply::json(200, Json::parse(R"({"role":{"name":"x","permissions":null}})"))},
        {"role is text", cloud::CloudReply::json(200, Json::parse(R"({"role":"cashier"})"))},
        {"permissions not a list", cloud::CloudReply::json(200, Json::parse(R"({"role":{"permissions":{}}})"))},
        {"reply a list", cloud::CloudReply::json(200, Json::parse(R"([1])"))},
        {"server error", cloud::CloudReply::json(500, Json::object())},
        {"refused", cloud::CloudReply::json(401, Json::object())},
        {"hung up", cloud::CloudReply::dropped()},
    };
    for (const auto& c : cases) {
        cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"), c.reply);
        container->invalidate(userPermissionsProvider);
        // None of these replies may overwrite the cache, or the rows after it would lose the
        // cashier's keys. Even a refused token keeps the cached set.
        EXPECT_EQ(settled().keys(), kCashierKeys) << c.name;
    }

    // Another cashier on this till without a cache of their own: no set.
    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"), cloud::CloudReply::json(500, Json::object()));
    // The cache belongs to the account, so the cashier's keys on the same till are not lent to
    // this one.
    signInAs("lina", "some-token");
    // The failure still settles as data with no set and not as an error, which is what settled()
    // waits for.
    EXPECT_EQ(settled(), PermissionState::none());
}

TEST_F(UserPermissionsTest, CachedSetIsUsedWithTheCloudStopped)
{
    signInAs("cashier", cloud::demo::kCashierToken);
    settled();
    stopCloud();
    restart();
    // The first subscription was made on the container from before the restart, so the new one
    // needs its own.
    watching = std::make_unique<Subscription>(container->listen(userPermissionsProvider, [](auto&, auto&) {}));
    // Written with a capital on purpose: the set was cached for "cashier", and the account must be
    // found whatever the case.
    signInAs("Cashier", cloud::demo::kCashierToken);
    EXPECT_EQ(settled().keys(), kCashierKeys);
}

TEST_F(UserPermissionsTest, TokenChangeWhileLoadingDropsTheLateReply)
{
    signInAs("cashier", cloud::demo::kCashierToken);
    settled();
    // The next reply for the cashier's token is slow; meanwhile the token
    // changes (same lock account, so only the token tells them apart).
    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"),
                     cloud::CloudReply::json(200, Json::parse(
                         R"({"name":"Ghost","role":{"name":"cashier","permissions":["admin.ghost.index"]}})"))
                         .after(5s));
    // Without this, the wait below would be met at once by the request from the sign-in.
    cloud->clearRequests();
    container->invalidate(userPermissionsProvider);
    // Makes sure that the slow request has reached the cloud before the token changes, so a
    // computation is really under way.
    ASSERT_TRUE(test::waitUntil([&] { return !cloud->requests().isEmpty(); }));
    // Only the token changes; the identifier stays "cashier", so the late reply is still cached
    // for that account.
    container->notifier(authTokenProvider)->set(QString::fromUtf8(cloud::demo::kOwnerToken));
    EXPECT_EQ(current(), PermissionState::none()) << "the earlier result is not shown meanwhile";
    EXPECT_EQ(settled().form(), PermissionState::Form::everything);

    clock.advance(5s);  // the slow reply arrives now; its computation caches it
    // The ghost key in the cache shows that the late reply has been processed. Checking sooner
    // would pass without proving anything.
    ASSERT_TRUE(test::waitUntil([&] {
        return PermissionsCache::load(QStringLiteral("demo:cashier"))
               == PermissionState::ofKeys({QStringLiteral("admin.ghost.index")});
    }));
    EXPECT_EQ(current().form(), PermissionState::Form::everything) << "a stale computation does not land";
    EXPECT_EQ(container->notifier(authTokenProvider)->cashierName(), QStringLiteral("Olive Owner"))
        << "the late reply does not rename the new token's user";
}

TEST_F(UserPermissionsTest, NameIsTrimmedAndRefreshesTheSavedAccount)
{
    // Saved as "Cashier" while the sign-in uses "cashier"; both must lead to the same saved
    // account.
    test::runTask(container->notifier(savedUsersProvider)
                      ->save(QStringLiteral("demo"), QStringLiteral("Cashier"), QStringLiteral("t"), QStringLiteral("1111"),
                             QStringLiteral("Old Name")));
    signInAs("cashier", cloud::demo::kCashierToken);
    settled();
    EXPECT_EQ(container->read(savedUsersProvider)[0].cashierName, QStringLiteral("Mina Cashier"));
    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"),
                     cloud::CloudReply::json(200, Json::parse(R"({"name":"  Mina C.  ","role":null})")));
    container->invalidate(userPermissionsProvider);
    settled();
    // The name is taken although the role is null, so a reply that is no use for permissions still
    // renames the user.
    EXPECT_EQ(container->notifier(authTokenProvider)->cashierName(), QStringLiteral("Mina C."));
    // The account is updated in place and not added a second time. It also has to hold before the
    // first entry is read.
    ASSERT_EQ(container->read(savedUsersProvider).size(), 1);
    EXPECT_EQ(container->read(savedUsersProvider)[0].cashierName, QStringLiteral("Mina C."));

    cloud->scriptApi(QStringLiteral("GET"), QStringLiteral("accounts/me"),
                     cloud::CloudReply::json(200, Json::parse(R"({"name":"   ","role":null})")));
    container->invalidate(userPermissionsProvider);
    settled();
    EXPECT_EQ(container->notifier(authTokenProvider)->cashierName(), QStringLiteral("Mina C.")) << "blank changes nothing";
}

TEST(UserPermissionsWithoutClientTest, NoFailureEscapesTheHolder)
{
    test::DecidedSupportFolder folder;
    // Stored beforehand, as no fetch can succeed here: the container gets a tenant but no API
    // root.
    PermissionsCache::save(QStringLiteral("demo:cashier"), PermissionState::ofKeys({QStringLiteral("admin.pos.index")}));
    Container container({initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo"))});
    auto watching = container.listen(userPermissionsProvider, [](auto&, auto&) {});
    container.notifier(authIdentifierProvider)->set(QStringLiteral("cashier"));
    // Waits for the end of loading and not for data, so an error would get through to the check
    // below and fail there instead of running out the wait.
    ASSERT_TRUE(test::waitUntil([&] { return !container.read(userPermissionsProvider).isLoading(); }));
    const auto value = container.read(userPermissionsProvider);
    ASSERT_TRUE(value.isData()) << "no REST client (no API root yet) reads like a failed fetch";
    EXPECT_EQ(currentPermissions(value), PermissionState::ofKeys({QStringLiteral("admin.pos.index")}));
}

}  // namespace
