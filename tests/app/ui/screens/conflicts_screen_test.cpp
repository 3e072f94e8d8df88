/*
 * Checks the page that lists products changed both here and in the cloud, and the two ways to
 * settle each. A conflict is made as in real use: a product comes from the server, is marked as
 * changed locally, and then meets a newer cloud version through the same repository. The tests
 * click a tile's buttons and read the product back from the database.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "app/ui/screens/screen_fixture.h"
#include "data/local/app_database_provider.h"
#include "data/repositories/repository_providers.h"
#include "data/tenant_store.h"
#include "sql/sql_session.h"
#include "support/run_task.h"
#include "ui/screens/conflicts_screen.h"

using namespace tillora;
using namespace tillora::test;

namespace {

class ConflictsScreenTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        container = std::make_unique<state::Container>(
            std::vector<state::Override>{initialTenantSlugProvider.overrideWithValue(QStringLiteral("acme"))});
        repository = container->read(productRepositoryProvider);
    }
    void TearDown() override
    {
        // The page goes before the database closes, so no tile is left to use it; the pointer is
        // cleared first because the page does not outlive setPage(nullptr).
        screen = nullptr;
        host->setPage(nullptr);
        runTask(container->read(appDatabaseProvider)->close());
        ScreenFixture::TearDown();
    }

    // A product changed here (pending) that then meets the cloud's `item`.
    void seedConflict(Json local, const Json& cloud)
    {
        // One day older than the cloud versions in seedAll(), which are dated 2 January.
        local["updated_at"] = "2026-01-01T10:00:00Z";
        runTask(repository->upsertFromServer(local));
        const QString uuid = fromUtf8(local["uuid"].get<std::string>());
        runTask(container->read(appDatabaseProvider)->sql().run([&](sql::SqlSession& session) {
            // A row from the server isn't waiting to be pushed. Without this mark the cloud's
            // version would meet no local change, and there would be no conflict.
            session.execute(QStringLiteral("UPDATE products SET sync_status = 'pending_push' WHERE uuid = ?"), {uuid});
        }));
        // The cloud items in seedAll() carry no uuid, so they meet the stored row by their id.
        runTask(repository->upsertFromServer(cloud));
    }

    void seedAll()
    {
        // The cloud price is text here and a number for the cake, so both forms go through the
        // page: "12.5" shows as 12.50 and 9 as 9.00.
        seedConflict(Json{{"id", 1}, {"uuid", "tea"}, {"name", "Tea"}, {"price", 3.0}},
                     Json{{"id", 1}, {"name", "Green tea"}, {"price", "12.5"}, {"updated_at", "2026-01-02T10:00:00Z"}});
        // Deleted in the cloud: no stored server row.
        seedConflict(Json{{"id", 2}, {"uuid", "coffee"}, {"name", R"({"en":"Coffee","ar":"قهوة"})"}, {"price", 4.25}},
                     Json{{"id", 2}, {"deleted_at", "2026-01-02T10:00:00Z"}});
        seedConflict(Json{{"id", 3}, {"uuid", "cake"}, {"name", "Cake"}, {"price", 6.0}},
                     Json{{"id", 3}, {"name", "Cake"}, {"price", 9}, {"updated_at", "2026-01-02T10:00:00Z"}});
    }

    void show()
    {
        screen = present(new ConflictsScreen(*container));
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    }

    // Looked up anew at each step, since a settled conflict leaves the list; null means that the
    // product has no tile.
    ConflictTile* tile(const char* uuid) const
    {
        for (ConflictTile* t : screen->tiles()) {
            if (t->product().uuid == QLatin1String(uuid))
                return t;
        }
        return nullptr;
    }

    std::optional<Product> stored(const char* uuid)
    {
        return runTask(repository->getByUuid(QString::fromLatin1(uuid)));
    }

    std::shared_ptr<ProductRepository> repository;
    ConflictsScreen* screen = nullptr;
};

TEST_F(ConflictsScreenTest, ShowsBothPricesAndSettlesEachWay)
{
    seedAll();
    show();
    ASSERT_EQ(screen->tiles().size(), 3u);
    EXPECT_EQ(tile("tea")->localPriceText(), "3.00");
    EXPECT_EQ(tile("tea")->serverPriceText(), "12.50");
    // The deletion came without a price, so a dash stands in its place.
    EXPECT_EQ(tile("coffee")->serverPriceText(), "—");
    EXPECT_EQ(tile("cake")->serverPriceText(), "9.00");

    // Keep mine: the product is pending again with the local values.
    QTest::mouseClick(tile("tea")->keepMineButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->tiles().size() == 2; }));
    EXPECT_EQ(tile("tea"), nullptr);
    // Pending again, not synced: the cloud still has to receive the local values.
    EXPECT_EQ(stored("tea")->syncStatus, SyncStatus::pendingPush);
    EXPECT_EQ(stored("tea")->name, "Tea");

    // Use server: the stored cloud row wins.
    QTest::mouseClick(tile("cake")->useServerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->tiles().size() == 1; }));
    EXPECT_EQ(stored("cake")->syncStatus, SyncStatus::synced);
    // The cloud's 9 has replaced the local 6.0.
    EXPECT_EQ(stored("cake")->price, 9.0);

    // A cloud deletion has nothing to take: only "Keep mine" settles it.
    QTest::mouseClick(tile("coffee")->useServerButton(), Qt::LeftButton);
    runTask(repository->getByUuid(QStringLiteral("coffee")));  // after the resolve on the same worker
    QApplication::processEvents();
    // The tile stays and the product is still in conflict, so the click changed nothing.
    ASSERT_NE(tile("coffee"), nullptr);
    EXPECT_EQ(stored("coffee")->syncStatus, SyncStatus::conflict);
    QTest::mouseClick(tile("coffee")->keepMineButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->tiles().empty(); }));
    EXPECT_EQ(screen->message(), "No conflicts 🎉");
}

TEST_F(ConflictsScreenTest, EmptyListAndServerPriceRules)
{
    show();
    EXPECT_TRUE(screen->tiles().empty());
    EXPECT_EQ(screen->message(), "No conflicts 🎉");

    Product product;
    // A product without conflict data has no server price.
    EXPECT_EQ(serverPriceOf(product), std::nullopt);
    // Text is trimmed and read as a number, so " 7 " gives 7.0. A price that is null, absent or
    // not numeric gives none, and so does data that isn't JSON or, like [1], isn't an object.
    const std::vector<std::pair<const char*, std::optional<double>>> cases = {
        {R"({"price": 12.5})", 12.5},   {R"({"price": " 7 "})", 7.0}, {R"({"price": "abc"})", std::nullopt},
        {R"({"price": null})", std::nullopt}, {R"({"name": "x"})", std::nullopt}, {"not json", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& [data, price] : cases) {
        product.conflictData = QString::fromUtf8(data);
        EXPECT_EQ(serverPriceOf(product), price) << data;
    }
}

TEST_F(ConflictsScreenTest, Screenshots)
{
    seedAll();
    show();
    shootAllWays(QStringLiteral("conflicts_screen"));
}

}  // namespace
