// What the register keeps for selling offline while it is online: the
// register settings file, the reserved order numbers, and the engine made
// from the configuration or the caches.
#include <gtest/gtest.h>

#include <chrono>

#include "app/data/pos/online_register_test.h"
#include "data/local/app_database_provider.h"
#include "data/local/offline_number_ranges_table.h"
#include "data/pos/offline_cart_engine.h"
#include "data/pos/offline_register.h"
#include "data/pos/pos_cache_store.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/repository_providers.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace std::chrono_literals;

namespace {

// The using-declarations make two members of the base class public here, so the tests can call
// them at a chosen moment instead of going through a whole build.
class CacheController : public PosController {
public:
    using PosController::makeEngine;
    using PosController::warmNumberPool;
};

class RegisterCachesTest : public test::OnlineRegisterTest<CacheController> {
protected:
    // Filters the cloud's request log afresh on each call, so the count grows as requests arrive
    // and can be polled from waitUntil.
    QList<CloudRequest> reservations() const
    {
        return cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/offline-numbers"));
    }
    // Reads the table itself rather than the controller, so a range shows up here only once the
    // reply to its reservation has been written to the database.
    std::vector<OfflineNumberRange> storedRanges()
    {
        auto database = container->read(appDatabaseProvider);
        return test::runTask(database->sql().run([&](sql::SqlSession& s) {
            return offlineNumberRangesTable.select(s, QString(), {});
        }));
    }
};

TEST_F(RegisterCachesTest, TheOnlineBuildKeepsTheRegisterSettingsAndReservesNumbersOnce)
{
    buildFor(1);
    const auto file = folder.contents(QLatin1String(RegisterCacheStore::fileName));
    ASSERT_TRUE(file);
    const Json written = *parseJson(*file);
    EXPECT_EQ(written["currency"], "USD");
    EXPECT_EQ(written["precision"], 2);
    EXPECT_EQ(written["branch_id"], 1);
    EXPECT_EQ(written["tenant_slug"], "demo");
    EXPECT_EQ(written["register_id"], 1);
    EXPECT_EQ(written["session_id"], 1);
    // A new store has to read the file again, so equal JSON shows that saving and loading lose no
    // key.
    EXPECT_EQ(RegisterCacheStore().load().toJson(), written) << "read back whole";

    // The reservation may still be running when the build is done. Waiting for the stored row, not
    // just for the request, means the reply has been handled before the request and the row are
    // examined.
    ASSERT_TRUE(test::waitUntil([&] { return storedRanges().size() == 1; }));
    ASSERT_EQ(reservations().size(), 1);
    const Json body = Json::parse(reservations()[0].body.toStdString());
    EXPECT_EQ(body["branch_id"], 1);
    EXPECT_EQ(body["register_id"], 1);
    const QString device = test::runTask(container->read(orderRepositoryProvider)->offlineNumberDevice());
    EXPECT_EQ(body["device_id"], device.toStdString()) << "the till's own device id";
    const OfflineNumberRange range = storedRanges().front();
    EXPECT_EQ(range.branchId, 1);
    EXPECT_EQ(range.registerId, 1);
    EXPECT_EQ(range.nextSerial, 1);
    EXPECT_EQ(range.lastSerial, 50);
}

TEST_F(RegisterCachesTest, TheNumberPoolIsDueForANewRestaurantBranchOrRegisterOrAfterFifteenWholeMinutes)
{
    // The key joins restaurant, branch and register with colons. A missing restaurant becomes the
    // word null, and a register id given as text reads the same as a number would: "4" ends the
    // key as 4.
    EXPECT_EQ(PosController::numberPoolKey(QStringLiteral("demo"), 1, 1), QStringLiteral("demo:1:1"));
    EXPECT_EQ(PosController::numberPoolKey(std::nullopt, 1, "4"), QStringLiteral("null:1:4"));
    EXPECT_NE(PosController::numberPoolKey(QStringLiteral("other"), 1, 1),
              PosController::numberPoolKey(QStringLiteral("demo"), 1, 1));

    buildFor(1);
    ASSERT_TRUE(test::waitUntil([&] { return reservations().size() == 1; }));
    const QDateTime start = clock.now();
    // The offsets all count from the same start, but the steps depend on their order, because a
    // due step becomes the new mark for the next. The reservation for register 2 at 15 minutes
    // makes the same call right after it not due. Setting the clock back to 0 is 15 minutes away
    // from the last mark, so it is due and moves the mark to 0, from where 14 minutes is too soon.
    const struct {
        const char* label;
        std::chrono::milliseconds since;  // from the build's reservation
        qint64 branch;
        qint64 registerId;
        bool due;
    } steps[] = {
        {"10 minutes later", 10min, 1, 1, false},
        {"14:59 later", 14min + 59s, 1, 1, false},
        {"15 minutes later", 15min, 1, 1, true},
        {"another register at once", 15min, 1, 2, true},
        {"the same again", 15min, 1, 2, false},
        {"another branch", 15min, 2, 2, true},
        {"the clock set back 15 minutes", 0min, 2, 2, true},
        {"then 14 minutes on", 14min, 2, 2, false},
    };
    int expected = 1;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        clock.setNow(start.addMSecs(step.since.count()));
        controller()->warmNumberPool(step.branch, step.registerId);
        if (step.due)
            ++expected;
        // For a step that is not due this holds at once, so the fixed wait below is what would
        // catch an unwanted request. That wait is meant to run out, and its result is ignored.
        ASSERT_TRUE(test::waitUntil([&] { return reservations().size() == expected; }));
        test::waitUntil([] { return false; }, 50ms);  // nothing further arrives
        EXPECT_EQ(reservations().size(), expected);
    }
}

TEST_F(RegisterCachesTest, AFailedReservationWaitsLikeASuccessfulOne)
{
    // The scripted error answers one request only. The second reservation gets the cloud's normal
    // reply, which is why a range is stored at the end.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/offline-numbers"),
                    CloudReply::json(500, Json{{"message", "Server Error"}}));
    buildFor(1);
    ASSERT_TRUE(test::waitUntil([&] { return reservations().size() == 1; }));
    EXPECT_TRUE(storedRanges().empty());
    controller()->warmNumberPool(1, 1);
    // 14 minutes and then 1 more make the full 15, counted from the failed attempt. The calls in
    // between must not move that mark.
    clock.advance(14min);
    controller()->warmNumberPool(1, 1);
    test::waitUntil([] { return false; }, 50ms);
    EXPECT_EQ(reservations().size(), 1) << "not tried again within 15 minutes";
    clock.advance(1min);
    controller()->warmNumberPool(1, 1);
    ASSERT_TRUE(test::waitUntil([&] { return storedRanges().size() == 1; }));
    EXPECT_EQ(reservations().size(), 2);
}

TEST_F(RegisterCachesTest, TheEngineIsMadeFromTheCachedMenuAndSettingsWhereTheConfigurationIsSilent)
{
    buildFor(1);
    test::runTask(PosCacheStore().saveMenu(Json::parse(R"({"products":[{"id":77,"name":"Cached Tea","price":2}]})"), 1,
                                           QStringLiteral("demo")));
    // These differ from the USD and 2 decimals of the running register, so an engine that reports
    // JOD and 3 must have read them from the settings file.
    OfflineRegisterSettings kept;
    kept.currency = QStringLiteral("JOD");
    kept.precision = 3;
    RegisterCacheStore().save(kept);

    // An empty configuration and no menu leave both sources silent, so menu, currency and
    // precision all have to come from the caches.
    const auto cachedOnly = test::runTask(controller()->makeEngine(Json::object(), std::nullopt));
    ASSERT_TRUE(cachedOnly);
    EXPECT_TRUE(cachedOnly->menuProduct(77)) << "the cached menu";
    EXPECT_EQ(cachedOnly->currency(), QStringLiteral("JOD"));
    EXPECT_EQ(cachedOnly->precision(), 3);

    // Here both sources speak. Product 77 must be gone, since a given menu replaces the cached one
    // and is not merged with it.
    const auto given = test::runTask(controller()->makeEngine(
        Json::parse(R"({"currency":"USD","currency_precision":2})"),
        Json::parse(R"({"products":[{"id":5,"name":"Given","price":1}]})")));
    EXPECT_TRUE(given->menuProduct(5));
    EXPECT_FALSE(given->menuProduct(77));
    EXPECT_EQ(given->currency(), QStringLiteral("USD"));
    EXPECT_EQ(given->precision(), 2);
}

}  // namespace
