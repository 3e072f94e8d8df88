// The edge's order files: one durable save, loading a full orders folder at
// start-up, and a drain against a cloud on this machine that answers at once.
#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include "cloud/edge_endpoints.h"
#include "cloud/standin_cloud.h"
#include "data/diagnostics.h"
#include "edge/edge_json_file.h"
#include "edge/edge_order_store.h"
#include "edge/edge_paths.h"
#include "edge/edge_queue.h"
#include "folder_sync.h"
#include "latency_counters.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

namespace tillora {
namespace {

// Zero-pads n to twelve digits, so 37 ends in 000000000037. An int has at most ten digits, so
// different positive n give different ids of equal length.
QString uuid(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// The three lines are copies of one, so orders differ only in uuid(n) and the time passed in. The
// 5 matches the one given to EdgeOrderStore::load.
EdgeOrder sampleOrder(int n)
{
    Json line{{"product_id", 12}, {"qty", 2}, {"note", "no onion"}, {"options", {{"3", Json::array({7, 8})}}}};
    Json request{{"type", "dine_in"}, {"table_id", 4}, {"guest_count", 3}, {"items", Json::array({line, line, line})}};
    return EdgeOrder::fromRequest(request, 5, QDateTime::currentDateTimeUtc(), uuid(n));
}

void BM_SaveOneOrderDurably(benchmark::State& state)
{
    test::DecidedSupportFolder support;
    const auto store = EdgeOrderStore::load(5, &platform::syncFolder);
    bench::LatencyCounters latency;
    int n = 0;
    for (auto _ : state) {
        // Built before start(), so the percentiles cover save() alone while the benchmark's own
        // mean covers both. A new n each time keeps a save from reusing an earlier order's id.
        const EdgeOrder order = sampleOrder(++n);
        latency.start();
        store->save(order);
        latency.stop();
    }
    latency.report(state);
}
// Wall time, because a thread waiting for the disk uses no CPU time.
BENCHMARK(BM_SaveOneOrderDurably)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_Load10000OrderFiles(benchmark::State& state)
{
    test::DecidedSupportFolder support;
    const QString folder = EdgePaths::ordersDir();
    // Files are written directly, past the store, and before the loop, so filling the folder is
    // not timed.
    for (int n = 1; n <= 10000; ++n)
        writeEdgeJsonFile(folder + u'/' + uuid(n) + QStringLiteral(".json"), sampleOrder(n).toJson());
    for (auto _ : state) {
        // The store also goes out of scope inside the loop body, so its destruction is part of the
        // time.
        const auto store = EdgeOrderStore::load(5, &platform::syncFolder);
        benchmark::DoNotOptimize(store->orders().size());
    }
}
BENCHMARK(BM_Load10000OrderFiles)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Drain1000Orders(benchmark::State& state)
{
    cloud::StandinCloud cloud;
    cloud.start();
    const EdgeBranchConfig config{QString::fromLatin1(cloud::demo::kTenant), 5, QStringLiteral("cloud-secret"),
                                  QString::fromLatin1(cloud::kDemoEdgeToken), 2, cloud.apiBaseUrl()};
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the store, so it is destroyed after it; each iteration starts from a
        // folder of its own.
        test::DecidedSupportFolder support;
        const auto store = EdgeOrderStore::load(5, &platform::syncFolder);
        for (int n = 1; n <= 1000; ++n)
            store->enqueue(store->save(sampleOrder(n)), QDateTime::currentDateTimeUtc());
        cloud.clearRequests();
        // The ids 1 to 1000 repeat in each iteration, so the cloud must forget the last round's
        // orders or the next drain would send ids it already holds.
        cloud.state().data.erase("edge_orders");
        state.ResumeTiming();
        EdgeQueue queue(*store, config);
        const EdgeDrainReport report = test::runTask(queue.drain(), std::chrono::minutes(5));
        // A drain that confirms fewer than it was given would look fast, so it is reported as an
        // error.
        if (report.confirmed != 1000)
            state.SkipWithError("not every order was confirmed");
    }
}
BENCHMARK(BM_Drain1000Orders)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tillora

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tillora::Diagnostics::init(tillora::DiagnosticsRole::edge);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
