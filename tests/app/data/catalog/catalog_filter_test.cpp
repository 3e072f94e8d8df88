/*
 * Runs the catalogue filter over one fixed table of five products and checks which row indexes it
 * keeps, then checks which id stands for a product towards the cloud. The filter returns positions
 * in the table, not products, so the expected lists depend on the order of the rows.
 */
#include "data/catalog/catalog_filter.h"

#include <gtest/gtest.h>

using namespace tillora;

namespace {

Product product(const char* uuid, const char* name, std::optional<QString> sku, bool active, SyncStatus sync)
{
    Product p;
    p.uuid = QString::fromLatin1(uuid);
    p.name = QString::fromUtf8(name);
    p.sku = std::move(sku);
    p.isActive = active;
    p.syncStatus = sync;
    return p;
}

const std::vector<Product>& table()
{
    // Built once and handed out by reference. The rows cover a missing sku (b), an empty one (d)
    // and a name stored as JSON with two translations (b). Inserting a row shifts the indexes in
    // `kept`.
    static const std::vector<Product> rows{
        product("a", "Espresso", QStringLiteral("ESP-1"), true, SyncStatus::synced),
        product("b", R"({"en":"Mint tea","ar":"شاي بالنعناع"})", std::nullopt, true, SyncStatus::pendingPush),
        product("c", "Brownie", QStringLiteral("DES-TEA"), false, SyncStatus::conflict),
        product("d", "Old latte", QStringLiteral(""), false, SyncStatus::synced),
        product("e", "Cake", QStringLiteral("x"), false, SyncStatus::conflict),
    };
    return rows;
}

TEST(CatalogFilterTest, TheThreeFiltersTogetherKeepTheTablesOrder)
{
    // Members left out of a filter set no limit on status or sync. "tea" keeps row 1 by its name
    // and row 2 by its sku DES-TEA, although the name Brownie does not match.
    const struct {
        const char* label;
        CatalogFilter filter;
        std::vector<int> kept;
        bool filtered;
    } cases[] = {
        {"nothing", {}, {0, 1, 2, 3, 4}, false},
        {"blanks only: every product, yet filtered", {QStringLiteral("   ")}, {0, 1, 2, 3, 4}, true},
        {"name, any case, trimmed", {QStringLiteral("  ESPRESSO ")}, {0}, true},
        {"the sku when the name does not match", {QStringLiteral("des-")}, {2}, true},
        {"name or sku", {QStringLiteral("tea")}, {1, 2}, true},
        {"a translation found as stored", {QStringLiteral("نعناع")}, {1}, true},
        {"the stored JSON text takes part", {QStringLiteral("\"en\"")}, {1}, true},
        {"active", {QString(), StatusFilter::active}, {0, 1}, true},
        {"inactive in conflict", {QString(), StatusFilter::inactive, SyncStatus::conflict}, {2, 4}, true},
        {"pending", {QString(), StatusFilter::all, SyncStatus::pendingPush}, {1}, true},
        {"inactive, synced, latte", {QStringLiteral("latte"), StatusFilter::inactive, SyncStatus::synced}, {3}, true},
        {"nothing left", {QStringLiteral("pizza")}, {}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(applyCatalogFilter(table(), c.filter), c.kept) << c.label;
        EXPECT_EQ(c.filter.isFiltered(), c.filtered) << c.label;
    }
}

TEST(CatalogFilterTest, TheCloudKnowsAProductByItsServerIdElseItsUuid)
{
    Product p = product("9f1c-uuid", "Tea", std::nullopt, true, SyncStatus::pendingPush);
    EXPECT_EQ(cloudProductId(p), QStringLiteral("9f1c-uuid"));
    // Once set, the server id wins over the uuid and is given as decimal text.
    p.serverId = 41;
    EXPECT_EQ(cloudProductId(p), QStringLiteral("41"));
}

}  // namespace
