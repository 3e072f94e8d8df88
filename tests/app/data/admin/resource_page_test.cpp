/*
 * Drives the paged admin lists through a provider container against a fake cloud, checking both
 * the value each page settles on and the exact GET requests that were sent. The fixture reads a
 * page until its load ends, then compares the logged queries, so a page served from memory shows
 * up as a request that is missing from the log. The tests build on this to cover key equality,
 * pages kept while unwatched, invalidation, a client rebuilt by a language change, failures with a
 * retry, and what user rows may expose. Requests add up within a test, so its steps depend on
 * their order.
 */
#include "data/admin/resource_page.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/account_endpoints.h"
#include "cloud/resource_endpoints.h"
#include "data/locale_store.h"
#include "data/remote/api_exception.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

using PageValue = state::AsyncValue<Page<Json>>;

// Relies on the base fixture for `container`, which holds the providers, and `cloud`, which logs
// requests and owns the rows the replies are made from.
class ResourcePageTest : public test::CloudClientTest {
protected:
    // The member's value once its load has ended.
    PageValue settled(const ResourcePageKey& key)
    {
        const auto member = resourcePageProvider(key);
        // Reading inside the poll is also what starts a load that nobody has asked for yet. A
        // timeout is only recorded as a failure and the value is still returned, so callers check
        // isData() or isError() themselves.
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(member).isLoading(); }));
        return container->read(member);
    }
    // "page=1 per_page=30 search=x" for every GET of a path, in order.
    QStringList gets(const char* path) const
    {
        QStringList queries;
        for (const auto& request : cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + QLatin1String(path))) {
            QStringList items;
            for (const auto& [name, value] : request.queryItems)
                items << name + u'=' + value;
            queries << items.join(u' ');
        }
        return queries;
    }
    // The page must already hold a value, because requireValue() is called without a check; rows
    // come back in the order the cloud sent them.
    static QStringList names(const PageValue& page)
    {
        QStringList list;
        for (const Json& row : page.requireValue().items)
            list << jsonText(row["name"]);
        return list;
    }
    // Edits the fake cloud's own rows by reference, behind the provider's back, so a page already
    // loaded keeps the old name until it is requested again.
    void renameFloor(int id, const char* english)
    {
        for (auto& floor : resource_state::records(cloud.state(), "floors")) {
            if (floor["id"] == id)
                floor["name"]["en"] = english;
        }
    }
};

TEST_F(ResourcePageTest, OneRequestPerKeyWithItsQueryKeysInOrder)
{
    struct Case {
        ResourcePageKey key;
        const char* query;  // nothing when the key is one already loaded
        qint64 rows;
        qint64 lastPage;
    };
    // The order matters: the entries with no query are answered by pages that earlier entries
    // loaded. There are 32 floors at 30 per page, so page 1 has 30 rows, page 2 has 2, and
    // lastPage is 2.
    const Case cases[] = {
        {{QStringLiteral("floors")}, "page=1 per_page=30", 30, 2},
        {{QStringLiteral("floors"), 2}, "page=2 per_page=30", 2, 2},
        {{QStringLiteral("floors"), 1, QStringLiteral("  Floor 3 ")}, "page=1 per_page=30 search=Floor 3", 4, 1},
        {{QStringLiteral("floors"), 1, QStringLiteral("Floor 3")}, nullptr, 4, 1},  // the same key, trimmed
        {{QStringLiteral("floors"), 1, QStringLiteral("   ")}, nullptr, 30, 2},       // blanks are no search
        {{QStringLiteral("floors"), 9}, "page=9 per_page=30", 0, 2},                // beyond the last: as the cloud says
        {{QStringLiteral("zones")}, "page=1 per_page=30", 30, 2},
    };
    QStringList expected;
    for (const Case& c : cases) {
        const PageValue page = settled(c.key);
        ASSERT_TRUE(page.isData()) << familyKeyText(c.key);
        EXPECT_EQ(qint64(page.requireValue().items.size()), c.rows) << familyKeyText(c.key);
        EXPECT_EQ(page.requireValue().lastPage, c.lastPage) << familyKeyText(c.key);
        // Entries without a query add nothing, so a second request for an equal key would make the
        // log longer than this list. Zones go to another path and are checked separately below.
        if (c.query && c.key.endpoint == QLatin1String("floors"))
            expected << QString::fromUtf8(c.query);
    }
    EXPECT_EQ(gets("floors"), expected);
    EXPECT_EQ(gets("zones"), QStringList{QStringLiteral("page=1 per_page=30")});
    EXPECT_EQ(settled({QStringLiteral("floors"), 2}).requireValue().total, 32);
    // The name is built from the normalised key, so the blanks around the search text are gone
    // here too.
    EXPECT_EQ(resourcePageProvider({QStringLiteral("floors"), 1, QStringLiteral(" pasta ")})->name(),
              "resourcePageProvider(floors, 1, pasta)");
}

TEST_F(ResourcePageTest, APageSeenBeforeShowsAtOnceWithoutARequestWhenNobodyWatchedIt)
{
    // The inner scope ends the only subscription before collectUnused() runs, leaving the page
    // with no watcher when unused providers are cleared.
    const ResourcePageKey key(QStringLiteral("menus"));
    {
        auto watching = container->listen(resourcePageProvider(key), [](auto*, auto&) {});
        settled(key);
    }
    container->collectUnused();
    // A plain read rather than settled(): waiting would hide a page that had been dropped and was
    // loading again.
    const PageValue again = container->read(resourcePageProvider(key));
    ASSERT_TRUE(again.isData()) << "kept, not disposed";
    EXPECT_EQ(names(again), (QStringList{QStringLiteral("Main menu"), QStringLiteral("Harbour brunch")}));
    EXPECT_EQ(gets("menus").size(), 1);
}

TEST_F(ResourcePageTest, InvalidatingReloadsWhatIsWatchedAtOnceAndTheRestWhenNextRead)
{
    // Three keys separate the cases: one with a listener, one of the same endpoint without, and
    // one of another endpoint without.
    const ResourcePageKey watched(QStringLiteral("floors"));
    const ResourcePageKey held(QStringLiteral("floors"), 2);
    const ResourcePageKey other(QStringLiteral("zones"));
    int told = 0;
    auto watching = container->listen(resourcePageProvider(watched), [&](auto*, auto&) { ++told; });
    settled(watched);
    settled(held);
    settled(other);
    // The starting point for the counts below: two floors requests so far, then 3 after the single
    // invalidation, 4 after the family's, and 5 once the held page is read.
    ASSERT_EQ(gets("floors").size(), 2);

    // One member: that one alone, and its rows stay in view while it reloads.
    renameFloor(1, "Ground floor");
    container->invalidate(resourcePageProvider(watched));
    const PageValue reloading = container->read(resourcePageProvider(watched));
    EXPECT_TRUE(reloading.isReloading());
    ASSERT_TRUE(reloading.valueOrNull());
    EXPECT_EQ(names(reloading).front(), QStringLiteral("Floor 1"));
    // Waits for isData() and not merely for a value, since the reloading page already carries its
    // old rows.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(resourcePageProvider(watched)).isData(); }));
    EXPECT_EQ(names(container->read(resourcePageProvider(watched))).front(), QStringLiteral("Ground floor"));
    EXPECT_EQ(gets("floors").size(), 3);
    EXPECT_EQ(gets("zones").size(), 1);

    // The whole family: the watched page now, the others when read again.
    invalidateResourcePages(*container);
    ASSERT_TRUE(test::waitUntil([&] { return container->read(resourcePageProvider(watched)).isData(); }));
    // In order: the two first loads, the reload of the single member, and the family's reload of
    // the watched page. Page 2 appears once because nobody has read it since.
    EXPECT_EQ(gets("floors"), (QStringList{QStringLiteral("page=1 per_page=30"), QStringLiteral("page=2 per_page=30"),
                                           QStringLiteral("page=1 per_page=30"), QStringLiteral("page=1 per_page=30")}));
    EXPECT_EQ(gets("zones").size(), 1) << "not watched: nothing sent yet";
    EXPECT_TRUE(settled(other).isData());
    EXPECT_EQ(gets("zones").size(), 2);
    EXPECT_TRUE(settled(held).isData());
    EXPECT_EQ(gets("floors").size(), 5);
    // A lower bound, one for each of the watched page's three loads; the listener may also be told
    // of states in between.
    EXPECT_GE(told, 3);
}

TEST_F(ResourcePageTest, ARebuiltClientReloadsTheHeldPages)
{
    const ResourcePageKey watched(QStringLiteral("menus"));
    const ResourcePageKey held(QStringLiteral("units"));
    auto watching = container->listen(resourcePageProvider(watched), [](auto*, auto&) {});
    settled(watched);
    settled(held);
    const auto client = container->read(apiClientProvider);

    container->notifier(localeProvider)->setLanguage(QStringLiteral("ar"));
    ASSERT_NE(container->read(apiClientProvider), client) << "a new client for the new language";
    // The condition looks only at the request log and never reads the page, so the second request
    // has to come from the listener's interest alone.
    ASSERT_TRUE(test::waitUntil([&] { return gets("menus").size() == 2; }));
    EXPECT_EQ(names(settled(watched)).front(), QStringLiteral("القائمة الرئيسية"));
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/menus")).last().header("X-Tillora-Locale"),
              QStringLiteral("ar"));
    // The unwatched page has sent nothing for the new language yet; the settled() call that
    // follows triggers its second request.
    EXPECT_EQ(gets("units").size(), 1);
    EXPECT_EQ(names(settled(held)).front(), QStringLiteral("كيلوغرام"));
    EXPECT_EQ(gets("units").size(), 2);
}

TEST_F(ResourcePageTest, AFailedLoadKeepsTheCloudsStatusAndARetryLoadsAgain)
{
    const ResourcePageKey key(QStringLiteral("taxes"));
    for (int status : {403, 500}) {
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("taxes"), CloudReply::json(status, Json{{"message", "No."}}));
        // In the second round the key already holds the 403 result, so without this the read could
        // return that error instead of loading the scripted 500.
        container->invalidate(resourcePageProvider(key));
        const PageValue failed = settled(key);
        ASSERT_TRUE(failed.isError()) << status;
        // The error is held as an exception pointer, so it is rethrown to reach the typed status
        // and message. Another exception type would escape the catch and fail the test.
        try {
            std::rethrow_exception(failed.error());
        } catch (const ApiException& error) {
            EXPECT_EQ(error.statusCode(), status);
            EXPECT_EQ(error.message(), QStringLiteral("No."));
        }
    }
    // No reply is scripted this time, so the cloud answers from its own rows and the same key
    // recovers from its error.
    container->invalidate(resourcePageProvider(key));
    ASSERT_TRUE(settled(key).isData());
    EXPECT_EQ(names(settled(key)), (QStringList{QStringLiteral("Sales tax"), QStringLiteral("Service")}));
}

TEST_F(ResourcePageTest, TheUsersListCarriesNoPasswordOrToken)
{
    const PageValue users = settled({QStringLiteral("users")});
    ASSERT_TRUE(users.isData());
    ASSERT_EQ(users.requireValue().items.size(), 3u);
    for (const Json& user : users.requireValue().items) {
        EXPECT_FALSE(user.contains("password")) << user.dump();
        EXPECT_FALSE(user.contains("token")) << user.dump();
        EXPECT_TRUE(user["role"].is_object()) << user.dump();
        // Searching the whole serialised row also finds a secret nested in another object or
        // stored under a different key, which the two key checks above would miss.
        const std::string shown = user.dump();
        for (const char* secret : {demo::kCashierPassword, demo::kCashierToken, demo::kOwnerPassword, demo::kOwnerToken})
            EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
    }
    // Compares the whole object, so an extra field inside the role would fail as well.
    EXPECT_EQ(users.requireValue().items[0]["role"], (Json{{"id", 1}, {"name", "Cashier"}}));
    // Signing in still reads them where they live.
    EXPECT_EQ(cloud.state().data["users"][0]["password"], demo::kCashierPassword);
}

}  // namespace
