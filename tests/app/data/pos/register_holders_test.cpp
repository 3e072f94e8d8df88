/*
 * Checks two holders of register data against real storage. Queued orders are watched through a
 * subscription and must follow a sale stored by the order repository; the offline settings are
 * read once per container and keep their first values though the saved file changes.
 */
#include <gtest/gtest.h>

#include "app/data/pos/register_sale.h"
#include "app/data/sync/cloud_client_test.h"
#include "data/local/app_database_provider.h"
#include "data/pos/offline_register.h"
#include "data/pos/queued_orders.h"
#include "data/repositories/repository_providers.h"
#include "support/run_task.h"

using namespace tillora;

namespace {

class RegisterHoldersTest : public test::CloudClientTest {
protected:
    void TearDown() override
    {
        // The flag spares tests without a database from reading its provider here. The handle is
        // taken while the container still exists; the container goes next, and the database is
        // closed last, after its users.
        if (!usedDatabase)
            return;
        auto database = container->read(appDatabaseProvider);
        container.reset();
        test::runTask(database->sql().close());
    }
    bool usedDatabase = false;
};


TEST_F(RegisterHoldersTest, QueuedOrdersFollowTheStoredSalesWaitingForTheCloud)
{
    // Set before the first assertion, since a failed ASSERT leaves the test at once and the
    // teardown must still close the database.
    usedDatabase = true;
    auto subscription = container->listen(queuedOrdersProvider, [](auto*, const auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container->read(queuedOrdersProvider).isData(); }));
    EXPECT_TRUE(container->read(queuedOrdersProvider).dataOrNull()->empty());
    auto orders = container->read(orderRepositoryProvider);
    const OrderRow stored = test::runTask(orders->createSale(test::registerSaleOf(12)));
    ASSERT_TRUE(test::waitUntil([&] { return container->read(queuedOrdersProvider).dataOrNull()->size() == 1; }));
    EXPECT_EQ(container->read(queuedOrdersProvider).dataOrNull()->front().uuid, stored.uuid);
}

TEST_F(RegisterHoldersTest, TheRegisterSettingsAreReadOnceForTheLifeOfTheApp)
{
    OfflineRegisterSettings kept;
    kept.currency = QStringLiteral("JOD");
    RegisterCacheStore().save(kept);
    EXPECT_EQ(container->read(offlineRegisterSettingsProvider).currency, QStringLiteral("JOD"));
    kept.currency = QStringLiteral("USD");
    RegisterCacheStore().save(kept);
    EXPECT_EQ(container->read(offlineRegisterSettingsProvider).currency, QStringLiteral("JOD"))
        << "the file's later values are RegisterCacheStore's to read";
}

}  // namespace
