// An offline sale from the register's submit to the stored row and the
// empty cart shown again, beside the bare-connection baseline of
// app_database_bench.cpp (same binary).
#include <benchmark/benchmark.h>

#include <chrono>

#include <QDateTime>
#include <QTemporaryDir>

#include "data/branch_store.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/pos/offline_register.h"
#include "data/pos/pos_cache_store.h"
#include "data/pos/pos_controller.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/manual_offline.h"
#include "data/tenant_store.h"
#include "latency_counters.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

// Ten products, some with options, one with a tax of its own; an order tax.
Json benchConfiguration()
{
    // The ids here are repeated below: menu_id 3 is the number saveMenu() gets, and branch_id 1 is
    // the branch in the register settings, the number range and the selection.
    return Json{{"branch_id", 1},
                {"menu_id", 3},
                {"currency", "USD"},
                {"currency_precision", 2},
                {"settlement_precision", 2},
                {"taxes", Json::array({Json{{"id", 1}, {"name", "VAT"}, {"rate", 15}}})}};
}

Json benchMenu()
{
    Json products = Json::array();
    // Prices run from 3.50 for product 1 to 12.50 for product 10. Products 3, 6 and 9 get both
    // option groups, and product 5 alone carries its own tax.
    for (int id = 1; id <= 10; ++id) {
        Json product{{"id", id}, {"name", "Product " + std::to_string(id)}, {"selling_price", 2.5 + id}};
        if (id % 3 == 0)
            product["options"] = Json::array(
                {Json{{"id", 10}, {"name", "Size"}, {"values", Json::array({Json{{"id", 100}, {"label", "Large"}, {"price", 1}}})}},
                 Json{{"id", 11}, {"name", "Extra"}, {"values", Json::array({Json{{"id", 110}, {"label", "Cheese"}, {"price", 10}, {"price_type", "percent"}}})}}});
        if (id == 5)
            product["taxes"] = Json::array({Json{{"id", 2}, {"name", "Service"}, {"rate", 10}}});
        products.push_back(std::move(product));
    }
    return Json{{"products", std::move(products)}};
}

// Seeds a temporary register, takes it offline and times submit() on a cart of ten products. With
// no fixed iteration count the library may call this function several times with growing counts,
// so all its state must be made afresh here.
void BM_OfflineSaleCommit(benchmark::State& state)
{
    test::TempSupportFolder support;
    support.initialize();
    QTemporaryDir dir;
    const QString folder = dir.path();
    auto db = std::make_shared<AppDatabase>(openConnection(
        DatabaseLocation{.restaurantCode = QStringLiteral("bench"), .folder = [folder] { return folder; }}));
    {
        // The slug "bench" has to agree in the database location, this override, both cache saves
        // and the register settings, or the controller would look for data under another tenant.
        state::Container container({appDatabaseProvider.overrideWithValue(db),
                                    initialTenantSlugProvider.overrideWithValue(QStringLiteral("bench"))});
        test::runTask(PosCacheStore().saveConfig(benchConfiguration(), QStringLiteral("bench")));
        test::runTask(PosCacheStore().saveMenu(benchMenu(), 3, QStringLiteral("bench")));
        OfflineRegisterSettings settings;
        settings.currency = QStringLiteral("USD");
        settings.branchId = 1;
        settings.tenantSlug = QStringLiteral("bench");
        settings.registerId = 1;
        settings.sessionId = 1;
        RegisterCacheStore().save(settings);
        // From a day ago to a day ahead, so the current moment stays inside the range however long
        // the run takes. The hundred million serials leave far more numbers than a run has sales.
        const QString from = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate);
        const QString until = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate);
        test::runTask(container.read(orderRepositoryProvider)
                          ->cacheNumberRanges(Json::array({Json{{"id", "r"},
                                                                {"branch_id", 1},
                                                                {"register_id", 1},
                                                                {"from", toUtf8(from)},
                                                                {"until", toUtf8(until)},
                                                                {"first_serial", 1},
                                                                {"last_serial", 100000000}}})));

        // Toggled once in a fresh container, with the branch selected, before the controller is
        // first read, so that it is built in this state.
        container.notifier(manualOfflineProvider)->toggle();
        container.notifier(selectedBranchProvider)->select(1);
        (void)container.read(posControllerProvider);
        // The read above starts the build, which finishes asynchronously; adding items has to wait
        // until loading ends. A build that does not finish ends the benchmark with an error
        // instead of a time.
        if (!test::waitUntil([&] { return !container.read(posControllerProvider).isLoading(); })) {
            state.SkipWithError("the offline register did not build");
            return;
        }
        auto controller = container.notifier(posControllerProvider);
        // Group id to chosen value id: Large from group 10 and Cheese from group 11. JSON object
        // keys are strings, hence "10" and not 10.
        const Json options{{"10", 100}, {"11", 110}};
        bench::LatencyCounters latency;
        for (auto _ : state) {
            // A stored sale leaves the cart empty, so it is filled again for each iteration,
            // outside the timed part. Products without options get an empty object.
            for (int id = 1; id <= 10; ++id)
                test::runTask(controller->addItem(id, 1, id % 3 == 0 ? options : Json::object()));
            // A second clock beside the latency counter, because SetIterationTime() wants seconds
            // for each iteration and the counter keeps its microsecond samples private.
            const auto begin = std::chrono::steady_clock::now();
            latency.start();
            auto result = test::runTask(controller->submit(QStringLiteral("pay_and_fire"), QStringLiteral("takeaway"),
                                                           QString()));
            latency.stop();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
            // Lines left in the cart mean the sale did not complete, and the next round would add
            // ten more and time a larger sale. The break still reaches the report and the close
            // below.
            if (!result || controller->current()->cartMap().hasLines()) {
                state.SkipWithError("the sale was not stored");
                break;
            }
        }
        latency.report(state);
    }
    // The container's scope has ended by now, so the providers that used the database are gone
    // before it closes.
    test::runTask(db->close());
}
BENCHMARK(BM_OfflineSaleCommit)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
