/*
 * Saves and loads the register's config, menu and tables through PosCacheStore and compares what
 * then lies on disk, mostly as exact text, so key order counts too. The store is given no path: it
 * writes into the temporary folder object that a test creates first, and that object has to
 * outlive the calls. Saves within one test build on each other, because a config save reads what
 * the previous one left.
 */
#include <gtest/gtest.h>

#include "data/pos/pos_cache_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

// A missing file gives a null Json, so a comparison fails with a readable difference. A file that
// exists has to hold valid JSON.
Json stored(const test::DecidedSupportFolder& folder, const char* name)
{
    auto bytes = folder.contents(QLatin1String(name));
    return bytes ? *parseJson(*bytes) : Json();
}

TEST(PosCacheStoreTest, ConfigurationDropsTheSessionKeysAndKeepsCustomersOfTheSameRestaurant)
{
    test::DecidedSupportFolder folder;
    const PosCacheStore cache;
    test::runTask(cache.saveConfig(Json::parse(R"({"menu_id":3,"cart":{},"register_id":4,"session_id":9,
                                                   "customers":[{"id":1}]})"),
                                   QStringLiteral("acme")));
    EXPECT_EQ(stored(folder, PosCacheStore::configFile).dump(),
              R"({"menu_id":3,"customers":[{"id":1}],"_cached_tenant":"acme"})");

    // The kept list is added after the tenant tag, which is why the keys stand in another order
    // than after the first save.
    test::runTask(cache.saveConfig(Json::parse(R"({"menu_id":5})"), QStringLiteral("acme")));
    EXPECT_EQ(stored(folder, PosCacheStore::configFile).dump(),
              R"({"menu_id":5,"_cached_tenant":"acme","customers":[{"id":1}]})")
        << "no customers in the reply: the previous list of the same restaurant stays";

    test::runTask(cache.saveConfig(Json::parse(R"({"menu_id":5})"), QStringLiteral("other")));
    EXPECT_FALSE(stored(folder, PosCacheStore::configFile).contains("customers")) << "another restaurant's list";

    // The file now belongs to "other", so acme needs a list of its own again before an empty one
    // can be seen to replace it.
    test::runTask(cache.saveConfig(Json::parse(R"({"customers":[{"id":2}]})"), QStringLiteral("acme")));
    test::runTask(cache.saveConfig(Json::parse(R"({"customers":[]})"), QStringLiteral("acme")));
    EXPECT_EQ(stored(folder, PosCacheStore::configFile)["customers"], Json::array()) << "an empty list replaces";
}

TEST(PosCacheStoreTest, MenuAndTablesAndASwallowedFailure)
{
    test::DecidedSupportFolder folder;
    const PosCacheStore cache;
    test::runTask(cache.saveMenu(Json::parse(R"({"categories":[]})"), 7, QStringLiteral("acme")));
    EXPECT_EQ(stored(folder, PosCacheStore::menuFile).dump(),
              R"({"categories":[],"_cached_menu":7,"_cached_tenant":"acme"})");
    test::runTask(cache.saveTables(Json::parse(R"({"tables":[{"id":1}]})")));
    EXPECT_EQ(stored(folder, PosCacheStore::tablesFile).dump(), R"({"tables":[{"id":1}]})");

    // A folder in the file's place: the write fails and nothing is thrown.
    QFile::remove(folder.filePath(QLatin1String(PosCacheStore::tablesFile)));
    // The saved file has to be removed first, since mkpath cannot make a folder where a file has
    // that name.
    QDir().mkpath(folder.filePath(QLatin1String(PosCacheStore::tablesFile)));
    EXPECT_NO_THROW(test::runTask(cache.saveTables(Json::object())));
}

TEST(PosCacheStoreTest, EachLoadGivesAStoredObjectAndNothingElse)
{
    using Load = QCoro::Task<std::optional<Json>> (PosCacheStore::*)() const;
    // Pairs a file with its load method, so the same six contents run against three loads, 18
    // combinations.
    const struct {
        const char* file;
        Load load;
    } caches[] = {{PosCacheStore::configFile, &PosCacheStore::loadConfig},
                  {PosCacheStore::menuFile, &PosCacheStore::loadMenu},
                  {PosCacheStore::tablesFile, &PosCacheStore::loadTables}};
    const struct {
        const char* label;
        std::optional<QByteArray> bytes;  // nothing: no file
        std::optional<Json> loaded;
    } cases[] = {
        {"no file", std::nullopt, std::nullopt},
        {"not JSON", QByteArray(R"({"menu_id":)"), std::nullopt},
        {"a list", QByteArray("[1,2]"), std::nullopt},
        {"a text", QByteArray(R"("cached")"), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"an object", QByteArray(R"({"b":1,"a":{"c":[2]}})"), Json::parse(R"({"b":1,"a":{"c":[2]}})")},
    };
    for (const auto& cache : caches) {
        for (const auto& c : cases) {
            // A new folder per combination keeps a file of an earlier case from being loaded in
            // this one.
            test::DecidedSupportFolder folder;
            if (c.bytes)
                folder.write(QLatin1String(cache.file), *c.bytes);
            // The temporary store lives until the end of the full expression, so it is still there
            // while runTask finishes the coroutine.
            const auto loaded = test::runTask((PosCacheStore().*cache.load)());
            EXPECT_EQ(loaded, c.loaded) << cache.file << ": " << c.label;
            // The stored object has b before a, so a load that sorted its keys would fail here.
            if (loaded && c.loaded)
                EXPECT_EQ(loaded->dump(), c.loaded->dump()) << "keys in the stored order";
        }
    }
}

TEST(PosCacheStoreTest, WhatIsSavedLoadsBack)
{
    test::DecidedSupportFolder folder;
    const PosCacheStore cache;
    // Without a tenant the tag is still written, as null.
    test::runTask(cache.saveConfig(Json::parse(R"({"currency":"USD","cart":{"token":"t"}})"), std::nullopt));
    EXPECT_EQ(test::runTask(cache.loadConfig())->dump(), R"({"currency":"USD","_cached_tenant":null})");
    test::runTask(cache.saveTables(Json::parse(R"({"tables":[]})")));
    EXPECT_EQ(test::runTask(cache.loadTables())->dump(), R"({"tables":[]})");
}

}  // namespace
