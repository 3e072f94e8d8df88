/*
 * Checks how a product row changes when cloud items arrive and when conflicts are resolved,
 * against a real database on disk. The tests store a local row, usually "u1", push a Json item
 * through upsertFromServer, optionally call resolveKeepServer or resolveKeepLocal, then read the
 * row back. The outcome depends on the row's sync status, the two updated_at times and whether the
 * item carries deleted_at. Cases that share one test empty the products table in between, since a
 * leftover row would be matched by the next item. The last test reaches the same repository
 * through the state container and watches its list and conflict streams.
 */
#include <gtest/gtest.h>

#include "data/repositories/cloud_values.h"
#include "data/repositories/product_repository.h"
#include "data/repositories/repository_providers.h"
#include "repository_fixture.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::runTask;

namespace {

// The same instant as cloudItem's default updated_at, so a seeded row and a default item tie on
// time; nine is an hour older.
const QDateTime ten(QDate(2025, 1, 1), QTime(10, 0), Qt::UTC);
const QDateTime nine(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);

struct ProductRepositoryTest : ::testing::Test {
    // Must stay declared before repository, which is built from f.database. Destruction runs in
    // reverse, so the repository goes before the fixture closes the database.
    test::RepositoryFixture f;
    ProductRepository repository{f.database};

    // A local product in a given state, as earlier pulls and resolves left it.
    void seed(SyncStatus status, std::optional<QDateTime> updatedAt = ten, std::optional<QString> conflict = {})
    {
        // Writes through the table and not the repository, so a row can start in any status
        // without passing through the sync rules under test. The active flag is not set here and
        // comes out as true.
        f.inDatabase([&](sql::SqlSession& s) {
            productsTable.insert(s, ProductsCompanion{.uuid = QStringLiteral("u1"),
                                                      .serverId = std::optional<qint64>(1),
                                                      .name = QStringLiteral("Local tea"),
                                                      .sku = std::optional<QString>("LT"),
                                                      .price = 4.0,
                                                      .thumbnailUrl = std::optional<QString>("local.png"),
                                                      .updatedAt = updatedAt,
                                                      .updatedAtLocal = f.clock.now(),
                                                      .syncStatus = status,
                                                      .conflictData = conflict});
        });
    }
    // Empty when no row has the uuid. Tests that dereference the result directly rely on the row
    // being there.
    std::optional<Product> product(const char* uuid = "u1") { return runTask(repository.getByUuid(uuid)); }
    // Reads the table itself, so it also returns rows with deleted_at set, which watchAll leaves
    // out.
    std::vector<Product> all()
    {
        return f.inDatabase([](sql::SqlSession& s) { return productsTable.select(s); });
    }
};

// Matches the seeded row by both id and uuid, but differs in name and price so that a test can
// tell which side won. It has no sku, thumbnail, deleted_at or is_active; tests add the keys they
// need.
Json cloudItem(const char* updatedAt = "2025-01-01T10:00:00Z")
{
    return Json{{"id", 1}, {"uuid", "u1"}, {"name", "Cloud tea"}, {"price", "12.50"}, {"updated_at", updatedAt}};
}

}  // namespace

TEST_F(ProductRepositoryTest, NewItemsAreInsertedAsSynced)
{
    runTask(repository.upsertFromServer(Json{{"id", 9}, {"uuid", "u9"}, {"name", "Tea"}, {"price", 7},
                                             {"sku", "T"}, {"thumbnail", "t.png"},
                                             {"created_at", "2025-01-01T08:00:00+02:00"},
                                             {"updated_at", "2025-01-01T09:00:00Z"}}));
    const auto p = *product("u9");
    EXPECT_EQ(p.serverId, 9);
    EXPECT_EQ(p.price, 7.0);
    EXPECT_EQ(p.sku, QStringLiteral("T"));
    EXPECT_EQ(p.thumbnailUrl, QStringLiteral("t.png"));
    // 08:00 at +02:00 is 06:00 UTC: the offset is applied, not dropped.
    EXPECT_EQ(p.createdAt, QDateTime(QDate(2025, 1, 1), QTime(6, 0), Qt::UTC));
    EXPECT_EQ(p.updatedAt, nine);
    EXPECT_EQ(p.updatedAtLocal, f.clock.now());
    EXPECT_EQ(p.syncStatus, SyncStatus::synced);
    EXPECT_TRUE(p.isActive);

    // Prices: a numeric text, nothing usable, an empty text.
    const std::pair<Json, double> prices[] = {{"12.50", 12.5}, {" 3 ", 3.0}, {"", 0.0}, {"abc", 0.0}, {nullptr, 0.0}};
    // Gives each price its own uuid, "price-0" to "price-4", so each item is an insert. On a row
    // that already exists an unusable price would keep the old value instead of storing 0.
    int n = 0;
    for (const auto& [price, stored] : prices) {
        const std::string uuid = "price-" + std::to_string(n++);
        runTask(repository.upsertFromServer(Json{{"uuid", uuid}, {"name", "x"}, {"price", price}}));
        EXPECT_EQ(product(uuid.c_str())->price, stored) << price.dump();
    }
    // No id and no uuid: a new row every time.
    runTask(repository.upsertFromServer(Json{{"name", "anon"}}));
    runTask(repository.upsertFromServer(Json{{"name", "anon"}}));
    int anon = 0;
    for (const auto& p : all())
        anon += p.name == "anon";
    EXPECT_EQ(anon, 2);
}

// The product state table, one row per case: the local row before, the
// cloud item, and what the row is after.
TEST_F(ProductRepositoryTest, StateTable)
{
    // One case of the table. The name shows whose values won, "Local tea" or "Cloud tea".
    // conflictDataAfter is either a literal text or the marker "item", which the loop below
    // compares with the dumped item.
    struct Row {
        const char* name;
        std::optional<SyncStatus> before;  // nothing: no local row
        Json item;
        std::optional<SyncStatus> after;  // nothing: still no row
        const char* nameAfter;
        bool deletedAfter;
        // nullptr: none; "item": the item as received; else the text kept.
        const char* conflictDataAfter;
    };
    // Still carries the default name and updated_at, so only deleted_at sets it apart from a plain
    // item.
    Json deleted = cloudItem();
    deleted["deleted_at"] = "2025-01-02T00:00:00Z";
    // Seeded rows have updated_at 10:00:00. For a pending row, an item at 10:00:01 is newer and
    // makes a conflict, while one at 10:00:00, or with no time, overwrites the row and leaves it
    // synced. A deletion makes a pending row a conflict even though its time is equal. Synced rows
    // take the item without comparing times.
    const std::vector<Row> table = {
        {"no row, item", std::nullopt, cloudItem(), SyncStatus::synced, "Cloud tea", false, nullptr},
        {"no row, deleted item", std::nullopt, deleted, std::nullopt, "", false, nullptr},
        {"synced, item", SyncStatus::synced, cloudItem(), SyncStatus::synced, "Cloud tea", false, nullptr},
        {"synced, older item still overwrites", SyncStatus::synced, cloudItem("2025-01-01T09:00:00Z"),
         SyncStatus::synced, "Cloud tea", false, nullptr},
        {"synced, deleted item", SyncStatus::synced, deleted, SyncStatus::synced, "Local tea", true, nullptr},
        // A deletion does not write conflict_data: the stored item stays.
        {"conflict, deleted item", SyncStatus::conflict, deleted, SyncStatus::synced, "Local tea", true, "{}"},
        {"conflict, item", SyncStatus::conflict, cloudItem(), SyncStatus::synced, "Cloud tea", false, nullptr},
        {"pending, newer item", SyncStatus::pendingPush, cloudItem("2025-01-01T10:00:01Z"), SyncStatus::conflict,
         "Local tea", false, "item"},
        {"pending, same time", SyncStatus::pendingPush, cloudItem("2025-01-01T10:00:00Z"), SyncStatus::synced,
         "Cloud tea", false, nullptr},
        {"pending, no cloud time", SyncStatus::pendingPush, Json{{"id", 1}, {"name", "Cloud tea"}},
         SyncStatus::synced, "Cloud tea", false, nullptr},
        {"pending, deleted item", SyncStatus::pendingPush, deleted, SyncStatus::conflict, "Local tea", true, nullptr},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        f.inDatabase([](sql::SqlSession& s) { s.execute("DELETE FROM products"); });
        // A conflict row starts with "{}" as its stored item, so that cleared conflict data can be
        // told from data left in place.
        if (row.before)
            seed(*row.before, ten, *row.before == SyncStatus::conflict ? std::optional<QString>("{}") : std::nullopt);
        runTask(repository.upsertFromServer(row.item));
        const auto after = product();
        // The whole table is checked too, since a row stored under another uuid would not show up
        // in product().
        if (!row.after) {
            EXPECT_FALSE(after);
            EXPECT_TRUE(all().empty());
            continue;
        }
        // An assert and not an expect, because the lines after it dereference the row.
        ASSERT_TRUE(after);
        EXPECT_EQ(after->syncStatus, *row.after);
        EXPECT_EQ(after->name, QLatin1String(row.nameAfter));
        EXPECT_EQ(after->deletedAt.has_value(), row.deletedAfter);
        EXPECT_EQ(after->conflictData.has_value(), row.conflictDataAfter != nullptr);
        if (row.conflictDataAfter && qstrcmp(row.conflictDataAfter, "item") != 0)
            EXPECT_EQ(after->conflictData, QString::fromUtf8(row.conflictDataAfter));
        // Only the status and the stored item change here: the price stays 4.0 although the item
        // says 12.50, and updated_at stays at ten, not the cloud's 10:00:01.
        if (row.conflictDataAfter && qstrcmp(row.conflictDataAfter, "item") == 0) {
            EXPECT_EQ(*after->conflictData, fromUtf8(row.item.dump())) << "the item as received";
            EXPECT_EQ(after->price, 4.0) << "local values kept";
            EXPECT_EQ(after->updatedAt, ten);
        }
    }
}

TEST_F(ProductRepositoryTest, OverwriteAndDeletionDetails)
{
    seed(SyncStatus::synced);
    // Matched by uuid when the id is new: the id is stored.
    runTask(repository.upsertFromServer(Json{{"id", 55}, {"uuid", "u1"}, {"name", "Renamed"}, {"price", "n/a"},
                                             {"updated_at", "2025-01-01T09:00:00Z"}}));
    auto p = *product();
    // The new id replaces 1. The later items in this test carry no uuid and find the row by 55
    // alone.
    EXPECT_EQ(p.serverId, 55);
    EXPECT_EQ(p.price, 4.0) << "an unusable price keeps the row's";
    EXPECT_EQ(p.sku, std::nullopt) << "absent sku clears it";
    EXPECT_EQ(p.thumbnailUrl, std::nullopt);
    // The time moves back from ten to nine, because a synced row takes even an older item.
    EXPECT_EQ(p.updatedAt, nine);
    // A deletion whose date does not parse stores NULL: still listed.
    runTask(repository.upsertFromServer(Json{{"id", 55}, {"deleted_at", "someday"}}));
    p = *product();
    EXPECT_EQ(p.deletedAt, std::nullopt);
    // The deletion item has no updated_at, so the row's earlier time is cleared and not kept.
    EXPECT_EQ(p.updatedAt, std::nullopt);
    std::vector<std::vector<Product>> lists;
    auto watch = repository.watchAll([&](const auto& rows) { lists.push_back(rows); });
    // The first list has to arrive before the next write; otherwise it might already show the row
    // as deleted and the count of two might not be reached.
    ASSERT_TRUE(test::waitUntil([&] { return lists.size() == 1; }));
    EXPECT_EQ(lists.back().size(), 1u);
    runTask(repository.upsertFromServer(Json{{"id", 55}, {"deleted_at", "2025-02-01T00:00:00Z"}}));
    ASSERT_TRUE(test::waitUntil([&] { return lists.size() == 2; }));
    EXPECT_TRUE(lists.back().empty()) << "hidden from the list";
    EXPECT_EQ(all().size(), 1u) << "but kept";
}

// The cloud's "is_active" as the product editor reads it: only false is
// inactive; an absent or null value leaves the row's flag as it is.
TEST_F(ProductRepositoryTest, TheCloudsActiveFlagIsStored)
{
    // sent tells a missing key (nullopt) from a key that is present with null (Json(nullptr)).
    struct Case {
        const char* what;
        bool before;
        std::optional<Json> sent;
        bool after;
    };
    // The "keeps off" cases start from false, so a fallback to the usual true would show up as a
    // failure.
    const Case cases[] = {
        {"false switches off", true, Json(false), false},
        {"true switches on", false, Json(true), true},
        {"absent keeps off", false, std::nullopt, false},
        {"null keeps off", false, Json(nullptr), false},
        {"the number 0 is not false", false, Json(0), true},
    };
    for (const auto& c : cases) {
        f.inDatabase([](sql::SqlSession& s) { s.execute("DELETE FROM products"); });
        seed(SyncStatus::synced);
        // seed has no parameter for the flag, so it is set in a second write that names only this
        // column.
        f.inDatabase([&](sql::SqlSession& s) {
            productsTable.update(s, ProductsCompanion{.isActive = c.before}, "\"uuid\" = 'u1'", {});
        });
        Json item = cloudItem();
        if (c.sent)
            item["is_active"] = *c.sent;
        runTask(repository.upsertFromServer(item));
        EXPECT_EQ(product()->isActive, c.after) << c.what;
    }

    // A new product: inactive only when the cloud says so.
    runTask(repository.upsertFromServer(Json{{"uuid", "off"}, {"name", "Off"}, {"is_active", false}}));
    runTask(repository.upsertFromServer(Json{{"uuid", "on"}, {"name", "On"}}));
    EXPECT_FALSE(product("off")->isActive);
    EXPECT_TRUE(product("on")->isActive);

    // A conflict keeps the local flag; keeping the cloud's version takes its flag.
    f.inDatabase([](sql::SqlSession& s) { s.execute("DELETE FROM products"); });
    seed(SyncStatus::pendingPush);
    // 11:00 is later than the pending row's 10:00, which is what turns this item into a conflict.
    Json newer = cloudItem("2025-01-01T11:00:00Z");
    newer["is_active"] = false;
    runTask(repository.upsertFromServer(newer));
    ASSERT_EQ(product()->syncStatus, SyncStatus::conflict);
    EXPECT_TRUE(product()->isActive);
    // The flag comes from the item stored in conflict_data when the conflict arose; no new cloud
    // item is passed in.
    runTask(repository.resolveKeepServer("u1"));
    EXPECT_FALSE(product()->isActive);
}

// Covers a text or fractional id, a numeric uuid, a missing or numeric name, a numeric sku and a
// boolean thumbnail. Items with id 1 would overwrite the seeded row and the others could add one,
// so both the row count and the name are checked at the end.
TEST_F(ProductRepositoryTest, WrongKindsFailBeforeAnythingIsWritten)
{
    seed(SyncStatus::synced);
    const Json bad[] = {
        Json{{"id", "1"}, {"name", "x"}},      Json{{"id", 1.5}, {"name", "x"}},
        Json{{"uuid", 7}, {"name", "x"}},      Json{{"uuid", "new"}},
        Json{{"uuid", "new"}, {"name", 3}},    Json{{"id", 1}, {"name", "x"}, {"sku", 5}},
        Json{{"id", 1}, {"name", "x"}, {"thumbnail", false}},
    };
    for (const auto& item : bad)
        EXPECT_THROW(runTask(repository.upsertFromServer(item)), CloudValueError) << item.dump();
    const auto rows = all();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Local tea");
}

TEST_F(ProductRepositoryTest, ResolveOperations)
{
    // Keep the server: the stored item's values, the picture left alone.
    seed(SyncStatus::conflict, ten, QStringLiteral(R"({"id":3.9,"name":"Cloud tea","price":"6","updated_at":"2025-01-03T00:00:00Z"})"));
    runTask(repository.resolveKeepServer("u1"));
    auto p = *product();
    EXPECT_EQ(p.syncStatus, SyncStatus::synced);
    EXPECT_EQ(p.name, "Cloud tea");
    EXPECT_EQ(p.price, 6.0);
    // The stored 3.9 is cut to 3, not rounded to 4. An arriving item is stricter: upsertFromServer
    // throws on an id of 1.5.
    EXPECT_EQ(p.serverId, 3);
    EXPECT_EQ(p.sku, std::nullopt) << "no sku in the item clears it";
    EXPECT_EQ(p.thumbnailUrl, QStringLiteral("local.png"));
    EXPECT_EQ(p.conflictData, std::nullopt);
    EXPECT_EQ(p.updatedAt, QDateTime(QDate(2025, 1, 3), QTime(0, 0), Qt::UTC));

    // An item without a name keeps the local name.
    f.inDatabase([](sql::SqlSession& s) { s.execute("DELETE FROM products"); });
    seed(SyncStatus::conflict, ten, QStringLiteral(R"({"price":1})"));
    runTask(repository.resolveKeepServer("u1"));
    // A missing name is accepted only on this path; upsertFromServer throws CloudValueError for an
    // item without one.
    EXPECT_EQ(product()->name, "Local tea");

    // Broken stored items leave the conflict in place.
    for (const char* stored : {"not json", "[1]", R"({"name":5})", R"({"id":"x"})"}) {
        // The four texts fail in different ways: not JSON at all, JSON that is not an object, a
        // name of the wrong kind and an id of the wrong kind.
        f.inDatabase([](sql::SqlSession& s) { s.execute("DELETE FROM products"); });
        seed(SyncStatus::conflict, ten, QString::fromUtf8(stored));
        EXPECT_THROW(runTask(repository.resolveKeepServer("u1")), CloudValueError) << stored;
        EXPECT_EQ(product()->syncStatus, SyncStatus::conflict);
    }

    // A conflict from a cloud deletion: nothing stored to keep, so keep-server
    // changes nothing; keep-local makes it pending while deleted_at stays.
    f.inDatabase([](sql::SqlSession& s) { s.execute("DELETE FROM products"); });
    seed(SyncStatus::pendingPush);
    runTask(repository.upsertFromServer(Json{{"id", 1}, {"deleted_at", "2025-01-05T00:00:00Z"}}));
    ASSERT_EQ(product()->syncStatus, SyncStatus::conflict);
    // With no stored item the call returns quietly, unlike the broken items above, which throw.
    runTask(repository.resolveKeepServer("u1"));
    EXPECT_EQ(product()->syncStatus, SyncStatus::conflict);
    // Moves the time from the seeded 09:05:03.250 to 09:10:03.250, so the check on updatedAtLocal
    // below proves that keep-local stamps the row anew.
    f.clock.advance(std::chrono::minutes(5));
    runTask(repository.resolveKeepLocal("u1"));
    p = *product();
    EXPECT_EQ(p.syncStatus, SyncStatus::pendingPush);
    EXPECT_TRUE(p.deletedAt);
    EXPECT_EQ(p.updatedAtLocal, f.clock.now());
    // Keep-local on a row that is not in conflict touches nothing.
    runTask(repository.resolveKeepLocal("u1"));
    EXPECT_EQ(product()->updatedAtLocal, f.clock.now());
}

TEST(ProductHoldersTest, ListAndConflictStreamsFollowTheTable)
{
    // Declared before the container so that it outlives it.
    test::DecidedSupportFolder support;
    state::Container container({initialTenantSlugProvider.overrideWithValue(QStringLiteral("acme"))});
    std::vector<std::size_t> listSizes;
    std::vector<std::size_t> conflictSizes;
    // States without a value are skipped, so listSizes holds only the lengths of lists that were
    // really delivered.
    auto list = container.listen(productListProvider, [&](auto&, const auto& next) {
        if (next.hasValue())
            listSizes.push_back(next.requireValue().size());
    });
    auto conflicts = container.listen(productConflictsProvider, [&](auto&, const auto& next) {
        if (next.hasValue())
            conflictSizes.push_back(next.requireValue().size());
    });
    // Both streams must have delivered once before the write, so that back() is valid below and
    // the size of 1 comes from an update.
    ASSERT_TRUE(test::waitUntil([&] { return !listSizes.empty() && !conflictSizes.empty(); }));
    auto repository = container.read(productRepositoryProvider);
    runTask(repository->upsertFromServer(Json{{"id", 1}, {"name", "Tea"}}));
    ASSERT_TRUE(test::waitUntil([&] { return listSizes.back() == 1; }, std::chrono::seconds(5)));
    // The new product is stored as synced, so the conflict list stays empty.
    EXPECT_EQ(conflictSizes.back(), 0u);
    // No RepositoryFixture is used here to close the database, so the test does it while the
    // container and the folder still exist.
    runTask(container.read(appDatabaseProvider)->close());
}
