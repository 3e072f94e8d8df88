/*
 * Checks how one page of the expense list is asked for, kept and reloaded, against a scripted
 * cloud client. A test reads a page through its provider, waits until it has loaded, then looks at
 * the page or at the requests the client recorded. The provider is keyed by page number, search
 * text and payment status, so equal keys share a page. A page lives while something watches it,
 * which is why the tests control both subscriptions and turns of the event loop.
 */
#include "data/expenses/expense_page.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/expense_endpoints.h"
#include "support/run_task.h"

namespace tillora::expenses {
namespace {

using cloud::CloudReply;

class ExpensesPageTest : public test::CloudClientTest {
protected:
    // The query of each request to the list, as "key=value" in the order sent.
    QList<QStringList> queries() const
    {
        QList<QStringList> all;
        for (const cloud::CloudRequest& request :
             cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/accounting/expenses"))) {
            QStringList items;
            for (const auto& [key, value] : request.queryItems)
                items << key + u'=' + value;
            all << items;
        }
        return all;
    }
    // The page of `key` once it has loaded, watched meanwhile.
    Page<Json> loaded(const ExpensesPageKey& key)
    {
        // Keeps the page alive while it loads. The subscription ends when this function returns,
        // so the page is unwatched from then on and goes away on a later turn of the event loop.
        const state::Subscription watching = container->listen(expensesPageProvider(key), [](const auto*, const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(expensesPageProvider(key)).isLoading(); }));
        const auto value = container->read(expensesPageProvider(key));
        // Rethrowing keeps the type of the stored exception, so a test can catch ApiException and
        // look at its kind.
        if (value.isError())
            std::rethrow_exception(value.error());
        return value.requireValue();
    }
};

// Blank search text adds no filter and other text is trimmed: " rent " is sent as
// filters[search]=rent. Search comes before payment status when both are set.
TEST_F(ExpensesPageTest, EachKeyAsksWithItsOwnQueryInOrder)
{
    const struct {
        ExpensesPageKey key;
        QStringList query;
    } cases[] = {
        {ExpensesPageKey(), {"page=1", "per_page=30"}},
        {ExpensesPageKey(1, QStringLiteral("   ")), {"page=1", "per_page=30"}},
        {ExpensesPageKey(2, QStringLiteral(" rent ")), {"page=2", "per_page=30", "filters[search]=rent"}},
        {ExpensesPageKey(1, {}, QStringLiteral("partially_paid")),
         {"page=1", "per_page=30", "filters[payment_status]=partially_paid"}},
        {ExpensesPageKey(3, QStringLiteral("gas"), QStringLiteral("paid")),
         {"page=3", "per_page=30", "filters[search]=gas", "filters[payment_status]=paid"}},
    };
    for (const auto& c : cases) {
        QCoreApplication::processEvents();  // the page before is let go on this turn
        // Forgets the requests of the case before, so the count of one below belongs to this key
        // alone.
        cloud.clearRequests();
        loaded(c.key);
        ASSERT_EQ(queries().size(), 1);
        EXPECT_EQ(queries().front(), c.query);
    }
    EXPECT_EQ(ExpensesPageKey(1, QStringLiteral(" a ")), ExpensesPageKey(1, QStringLiteral("a")));
    EXPECT_EQ(familyKeyText(ExpensesPageKey(2, QStringLiteral("gas"), QStringLiteral("paid"))), "2, gas, paid");
}

TEST_F(ExpensesPageTest, TheSeedSpansTwoPagesAndTheFiltersNarrowIt)
{
    const Page<Json> first = loaded(ExpensesPageKey());
    // 35 expenses at 30 to a page give two pages, the second with the remaining 5.
    EXPECT_EQ(first.items.size(), 30u);
    EXPECT_EQ(first.lastPage, 2);
    EXPECT_EQ(first.total, 35);
    EXPECT_EQ(loaded(ExpensesPageKey(2)).items.size(), 5u);
    for (const Json& row : loaded(ExpensesPageKey(1, {}, QStringLiteral("unpaid"))).items)
        EXPECT_EQ(row["payment_status"], "unpaid");
    const Page<Json> gas = loaded(ExpensesPageKey(1, QStringLiteral("city gas")));
    // Without a row the loop below would pass having compared nothing.
    ASSERT_FALSE(gas.items.empty());
    for (const Json& row : gas.items)
        EXPECT_EQ(row["supplier"]["name"], "City Gas");
}

TEST_F(ExpensesPageTest, AnUnwatchedPageIsLetGoAndLoadsAfreshWhenShownAgain)
{
    loaded(ExpensesPageKey());
    // The watch ended inside loaded, but the page is dropped on an event loop turn, so one has to
    // run before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(container->exists(expensesPageProvider(ExpensesPageKey())));
    cloud.clearRequests();
    loaded(ExpensesPageKey());
    EXPECT_EQ(queries().size(), 1) << "not served from a kept copy";
}

TEST_F(ExpensesPageTest, InvalidatingEveryPageReloadsTheWatchedOnes)
{
    const ExpensesPageKey one;
    const ExpensesPageKey two(2);
    // Both subscriptions last to the end of the test, so the two pages are still watched when they
    // are invalidated.
    const state::Subscription a = container->listen(expensesPageProvider(one), [](const auto*, const auto&) {});
    const state::Subscription b = container->listen(expensesPageProvider(two), [](const auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] {
        return container->read(expensesPageProvider(one)).isData() && container->read(expensesPageProvider(two)).isData();
    }));
    cloud.clearRequests();
    invalidateExpensePages(*container);
    // Page two already held data before the invalidation, so waiting for isData alone could be met
    // by the old value. The two new requests are awaited first.
    ASSERT_TRUE(test::waitUntil([&] { return queries().size() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return container->read(expensesPageProvider(two)).isData(); }));
    EXPECT_EQ(container->read(expensesPageProvider(two)).requireValue().currentPage, 2);
}

TEST_F(ExpensesPageTest, AFailureKeepsItsKind)
{
    // The path is scripted without the /api/v1/ prefix that queries() uses.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("accounting/expenses"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));
    try {
        loaded(ExpensesPageKey());
        FAIL() << "a page of a 500";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind(), ApiErrorKind::server);
        EXPECT_EQ(error.statusCode(), 500);
    }
}

}  // namespace
}  // namespace tillora::expenses
