/*
 * Follows the shortcut providers through signing in and out, with a test cloud that serves one
 * published set. A token change disposes the repository and builds another, which starts from the
 * cache and, when signed in, asks the cloud once. The bindings provider must show the set of the
 * current repository only. Starting goes on after the build, so the tests wait for the outcome and
 * do not read it at once.
 */
#include <gtest/gtest.h>

#include "app/data/account_cloud_fixture.h"
#include "async/next_turn.h"
#include "cloud/shortcut_endpoints.h"
#include "data/shortcuts/remote_shortcut_repository.h"
#include "data/shortcuts/shortcut_providers.h"
#include "data/sync/auth_token.h"
#include "support/run_task.h"

using namespace tillora;

namespace {

const QString kPath = QStringLiteral("/api/v1/pos/shortcuts");
// Must match the JSON published in SetUp: "F8" becomes Key_F8, and "d" with alt becomes Key_D with
// alt set.
const ShortcutBindingMap kCloudSet({{"payment.open", {.key = Qt::Key_F8}}, {"drawer.open", {.key = Qt::Key_D, .alt = true}}});

class ShortcutProvidersTest : public test::AccountCloudTest {
protected:
    void SetUp() override
    {
        test::AccountCloudTest::SetUp();
        cloud::publishShortcuts(cloud->state(), "windows", Json::parse(R"({"updated_at":"2026-12-20 08:00:00",)"
                                                                       R"("shortcuts":[{"action_id":"payment.open",)"
                                                                       R"("key":"F8"},{"action_id":"drawer.open",)"
                                                                       R"("key":"d","alt":true}]})"));
        // The callback does nothing; holding the subscription gives the provider a listener for
        // the whole test.
        watching = std::make_unique<state::Subscription>(
            container->listen(shortcutBindingsProvider, [](auto&, auto&) {}));
    }
    void TearDown() override { watching.reset(); }

    const ShortcutBindingMap& bindings() { return container->read(shortcutBindingsProvider); }
    qsizetype fetches() const { return cloud->requestsTo(QStringLiteral("GET"), kPath).size(); }
    void signIn(const char* token) { container->notifier(authTokenProvider)->set(QString::fromLatin1(token)); }
    void signOut() { container->notifier(authTokenProvider)->clear(); }
    std::shared_ptr<RemoteShortcutRepository> repository()
    {
        // Null if the provider holds another kind of repository, so the tests that use the result
        // rely on the remote one being in place.
        return std::dynamic_pointer_cast<RemoteShortcutRepository>(container->read(shortcutRepositoryProvider));
    }
    // The start runs after the build: once the repository has read the cache
    // and, signed in, had its answer.
    void settle(qsizetype expectedFetches, const ShortcutBindingMap& expected)
    {
        // Both conditions must hold at the same moment. The count alone would be reached when the
        // request arrives, before its reply has been adopted.
        EXPECT_TRUE(test::waitUntil([&] { return fetches() == expectedFetches && bindings() == expected; }))
            << "fetches " << fetches();
    }

    std::unique_ptr<state::Subscription> watching;
};

TEST_F(ShortcutProvidersTest, OneRefreshPerTokenChangeAndNoneWhileSignedOut)
{
    EXPECT_EQ(bindings(), defaultShortcutBindings()) << "signed out, no cache";
    test::runTask(nextTurn());  // the start has run
    EXPECT_EQ(fetches(), 0);

    signIn(cloud::demo::kCashierToken);
    settle(1, kCloudSet);
    // This shared pointer keeps the old repository alive after the provider lets go of it, so its
    // state can still be checked after the sign-out.
    const auto signedIn = repository();

    signOut();
    EXPECT_TRUE(signedIn->isDisposed()) << "a token change disposes the old repository";
    EXPECT_NE(repository(), signedIn);
    settle(1, kCloudSet);  // the new one starts from the cache and asks nobody
    EXPECT_EQ(repository()->updatedAt(), QStringLiteral("2026-12-20 08:00:00"));
    EXPECT_FALSE(signedIn->adopt({{.actionId = "payment.open", .key = "F1"}}, std::nullopt));
    EXPECT_EQ(bindings(), kCloudSet) << "the old repository no longer reaches the holder";

    // Each new token asks once more; a refused one keeps the set in force.
    signIn(cloud::demo::kCashierToken);
    // The token is the same as before, but signing out came in between, so it counts as a change
    // and brings the second fetch.
    settle(2, kCloudSet);
    signIn("a-token-the-cloud-refuses");
    // The refused token still costs one request, the third.
    settle(3, kCloudSet);
}

}  // namespace
