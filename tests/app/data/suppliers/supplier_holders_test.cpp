#include "data/suppliers/supplier_holders.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/cloud_reply.h"
#include "cloud/supplier_endpoints.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::suppliers;

namespace {

class SupplierHoldersTest : public test::CloudClientTest {
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        cloud::supplier_state::seed(cloud.state());
    }
    // The member's value once loaded, while `watching` keeps it.
    template <class Member>
    auto loaded(const Member& member, std::optional<state::Subscription>& watching)
    {
        // The new subscription is made before the old one in `watching` is let go, so passing the
        // same variable again moves the watch on to the next member.
        watching = container->listen(member, [](const auto*, const auto&) {});
        // An error ends the loading too, so callers still have to check for data.
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(member).isLoading(); }));
        return container->read(member);
    }
    // "page=1 per_page=30 …" of every GET of `path`, in order.
    QStringList gets(const QString& path) const
    {
        QStringList queries;
        for (const auto& request : cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/") + path)) {
            QStringList items;
            for (const auto& [name, value] : request.queryItems)
                items << name + u'=' + value;
            queries << items.join(u' ');
        }
        return queries;
    }
};

TEST_F(SupplierHoldersTest, ListPagesSendTheirKeysInOrderAndLoadAfreshOnceUnwatched)
{
    // Page 1 with 30 rows and page 2 with 3 make 33 suppliers, hence a last page of 2. The search
    // "  fresh " is sent trimmed and finds one row, so its last page is 1.
    struct Case {
        SupplierListQuery query;
        const char* sent;
        size_t rows;
        qint64 lastPage;
    } const cases[] = {
        {{}, "page=1 per_page=30", 30, 2},
        {{2}, "page=2 per_page=30", 3, 2},
        {{1, QStringLiteral("  fresh ")}, "page=1 per_page=30 filters[search]=fresh", 1, 1},
        {{1, QStringLiteral("   ")}, "page=1 per_page=30", 30, 2},  // blanks are no search
    };
    QStringList expected;
    for (const Case& c : cases) {
        std::optional<state::Subscription> watching;
        const auto page = loaded(suppliersPageProvider(c.query), watching);
        ASSERT_TRUE(page.isData()) << familyKeyText(c.query);
        EXPECT_EQ(page.requireValue().items.size(), c.rows) << familyKeyText(c.query);
        EXPECT_EQ(page.requireValue().lastPage, c.lastPage);
        expected << QString::fromLatin1(c.sent);
        // The page has to be unwatched before the collection, or it would stay loaded. The first
        // and the last case send the same query, and `expected` holds it twice.
        watching.reset();
        container->collectUnused();
    }
    // Every query, the blank search included, was loaded anew: nothing is kept.
    EXPECT_EQ(gets(QStringLiteral("suppliers")), expected);

    // Watched, an invalidation of the family loads it again at once.
    std::optional<state::Subscription> watching;
    loaded(suppliersPageProvider({}), watching);
    invalidateSupplierPages(*container);
    // Two more than before: one request from the new watch and one from the invalidation.
    ASSERT_TRUE(test::waitUntil([&] { return gets(QStringLiteral("suppliers")).size() == expected.size() + 2; }));
}

TEST_F(SupplierHoldersTest, TheDetailIsTheReplyObjectAndTransactionsFilterByPaymentStatus)
{
    std::optional<state::Subscription> watching;
    const auto fresh = loaded(supplierDetailProvider(1), watching);
    ASSERT_TRUE(fresh.isData());
    EXPECT_EQ(fresh.requireValue()["name"], "Fresh Farms");
    EXPECT_EQ(fresh.requireValue()["branch"]["name"], "Downtown");
    EXPECT_TRUE(fresh.requireValue()["summary"].is_object());
    EXPECT_FALSE(loaded(supplierDetailProvider(2), watching).requireValue().contains("summary"));
    // A reply that is not an object is an empty one.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("suppliers/{id}"), cloud::CloudReply::json(200, Json::array({1})));
    EXPECT_EQ(loaded(supplierDetailProvider(3), watching).requireValue(), Json::object());

    // Of the 7 transactions of supplier 1, 5 are unpaid, 1 is paid and 1 is found by neither
    // filter. Supplier 3 has 2 rows on page 2, which at 30 a page means 32 in all.
    struct Case {
        SupplierTransactionsQuery query;
        const char* path;
        const char* sent;
        size_t rows;
    } const cases[] = {
        {{.supplierId = 1}, "suppliers/1/transactions", "page=1 per_page=30", 7},
        {{.paymentStatus = QStringLiteral("unpaid"), .supplierId = 1}, "suppliers/1/transactions",
         "page=1 per_page=30 filters[payment_status]=unpaid", 5},
        {{.paymentStatus = QStringLiteral("paid"), .supplierId = 1}, "suppliers/1/transactions",
         "page=1 per_page=30 filters[payment_status]=paid", 1},
        {{.page = 2, .supplierId = 3}, "suppliers/3/transactions", "page=2 per_page=30", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(familyKeyText(c.query));
        const auto page = loaded(supplierTransactionsProvider(c.query), watching);
        ASSERT_TRUE(page.isData());
        EXPECT_EQ(page.requireValue().items.size(), c.rows);
        // Three cases share the path of supplier 1, so the last request is the one the current
        // case sent.
        EXPECT_EQ(gets(QString::fromLatin1(c.path)).last(), QString::fromLatin1(c.sent));
    }
}

}  // namespace
