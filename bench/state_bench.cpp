#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "async/clock.h"
#include "async/manual_clock.h"
#include "state/state.h"

using namespace tillora;
using namespace tillora::state;
using namespace std::chrono_literals;

namespace {

class Counter : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void increment() { setState(state() + 1); }
};
const NotifierProvider<Counter> counterProvider;
const Provider<int> doubledProvider([](Ref& ref) { return ref.watch(counterProvider) * 2; });

// One change propagated to a watched dependent and its listener: the cost a
// screen pays per state change.
void BM_ChangePropagation(benchmark::State& state)
{
    Container container;
    int last = 0;
    auto subscription = container.listen(doubledProvider, [&](auto&, const int& next) { last = next; });
    auto counter = container.notifier(counterProvider);
    for (auto _ : state) {
        counter->increment();
        benchmark::DoNotOptimize(last);
    }
}
BENCHMARK(BM_ChangePropagation);

// ---- A product list: 10,000 rows from a query stream, three watchers, ten refreshes ----

// A row shaped like a product, counting its copies.
struct BenchRow {
    static inline long copies = 0;
    std::string uuid;
    std::string name;
    double price = 0;
    qint64 version = 0;

    BenchRow(std::string u, std::string n, double p, qint64 v)
        : uuid(std::move(u)), name(std::move(n)), price(p), version(v)
    {
    }
    BenchRow(const BenchRow& other) : uuid(other.uuid), name(other.name), price(other.price), version(other.version)
    {
        ++copies;
    }
    BenchRow(BenchRow&&) noexcept = default;
    BenchRow& operator=(const BenchRow&) = delete;
    BenchRow& operator=(BenchRow&&) noexcept = default;
    bool operator==(const BenchRow&) const = default;
};
using Rows = std::vector<BenchRow>;

constexpr int kRows = 10'000;
constexpr int kWatchers = 3;
constexpr int kRefreshes = 10;

// What the query gives on refresh `round`: every row's version moves, so
// each refresh is a real change.
Rows queryRows(int round)
{
    Rows rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows.emplace_back("00000000-0000-4000-8000-" + std::to_string(100000000000 + i),
                          "Product number " + std::to_string(i), 1.5 + i % 50, round);
    }
    return rows;
}

// The stream's source, as the query stream's callback: it gets each result
// to keep, by value.
std::function<void(Rows)> deliver;
const StreamProvider<Rows> productRowsProvider(
    [](Ref& ref, StreamSink<Rows> sink) {
        deliver = [sink](Rows rows) { sink.add(std::move(rows)); };
        ref.onDispose([] { deliver = nullptr; });
    },
    {.name = "productRows"});

double sumPrices(const Rows& rows)
{
    double total = 0;
    for (const auto& row : rows)
        total += row.price;
    return total;
}

// Three watchers of the list (three screens' derived values), reading it the
// way a watcher does now: by reference.
const Family<int, Provider<double>> sharedWatchers([](const int& screen) {
    return Provider<double>(
        [screen](Ref& ref) {
            const auto* rows = ref.watch(productRowsProvider).valueOrNull();
            return rows ? sumPrices(*rows) + screen : 0.0;
        },
        {.name = "sharedWatcher"});
});

// The same three as they worked before values were shared: the query stream
// handed `const Rows&` to a sink that copied it, and every watch returned
// the value by copy.
std::function<void(const Rows&)> deliverByReference;
const StreamProvider<Rows> copiedRowsProvider(
    [](Ref& ref, StreamSink<Rows> sink) {
        deliverByReference = [sink](const Rows& rows) { sink.add(rows); };
        ref.onDispose([] { deliverByReference = nullptr; });
    },
    {.name = "copiedRows"});
const Family<int, Provider<double>> copyingWatchers([](const int& screen) {
    return Provider<double>(
        [screen](Ref& ref) {
            const AsyncValue<Rows> value = ref.watch(copiedRowsProvider);
            if (!value.valueOrNull())
                return 0.0;
            const Rows rows = *value.valueOrNull();
            return sumPrices(rows) + screen;
        },
        {.name = "copyingWatcher"});
});

// Ten refreshes of the list, each read by the three watchers; the rows'
// copies are counted per run of ten.
template <class Deliver>
void runRefreshes(benchmark::State& state, const Family<int, Provider<double>>& watchers, Deliver&& push)
{
    std::vector<Rows> results;
    long copies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        results.clear();
        for (int round = 0; round < kRefreshes; ++round)
            results.push_back(queryRows(round));
        Container container;
        std::vector<Subscription> screens;
        for (int screen = 0; screen < kWatchers; ++screen)
            screens.push_back(container.listen(watchers(screen), [](auto&, auto&) {}));
        BenchRow::copies = 0;
        state.ResumeTiming();

        for (auto& rows : results)
            push(rows);
        for (int screen = 0; screen < kWatchers; ++screen)
            benchmark::DoNotOptimize(container.read(watchers(screen)));

        state.PauseTiming();
        copies += BenchRow::copies;
        screens.clear();
        state.ResumeTiming();
    }
    state.counters["row_copies_per_run"] = benchmark::Counter(double(copies) / double(state.iterations()));
}

void BM_ProductListShared(benchmark::State& state)
{
    runRefreshes(state, sharedWatchers, [](Rows& rows) { deliver(std::move(rows)); });
}
BENCHMARK(BM_ProductListShared)->Unit(benchmark::kMillisecond);

void BM_ProductListCopyPerRead(benchmark::State& state)
{
    runRefreshes(state, copyingWatchers, [](Rows& rows) { deliverByReference(rows); });
}
BENCHMARK(BM_ProductListCopyPerRead)->Unit(benchmark::kMillisecond);

// ---- A chain of ten holders, each awaiting the one before ----

constexpr int kLinks = 10;
std::map<int, long> linkBuilds;

QCoro::Task<int> loadFirst(Ref)
{
    ++linkBuilds[0];
    co_await sleepFor(100ms);
    co_return 1;
}
QCoro::Task<int> awaitLink(Ref ref, int link);
const Family<int, FutureProvider<int>> chainProvider([](const int& link) {
    return link == 0 ? FutureProvider<int>(&loadFirst, {.name = "chain"})
                     : FutureProvider<int>(&awaitLink, link, {.name = "chain"});
});
QCoro::Task<int> awaitLink(Ref ref, int link)
{
    ++linkBuilds[link];
    co_return co_await awaitData(ref, chainProvider(link - 1)) + 1;
}

void BM_AwaitingChainOfTen(benchmark::State& state)
{
    ManualClock clock;
    linkBuilds.clear();
    for (auto _ : state) {
        Container container;
        auto subscription = container.listen(chainProvider(kLinks - 1), [](auto&, auto&) {});
        clock.advance(100ms);
        if (container.read(chainProvider(kLinks - 1)).requireValue() != kLinks)
            state.SkipWithError("the chain did not settle");
    }
    long most = 0;
    long total = 0;
    for (const auto& [link, builds] : linkBuilds) {
        most = std::max(most, builds);
        total += builds;
    }
    // Builds of each link per run: 1 when every link builds once.
    state.counters["builds_per_link"] = benchmark::Counter(double(total) / double(kLinks * state.iterations()));
    state.counters["most_builds_of_a_link"] = benchmark::Counter(double(most) / double(state.iterations()));
}
BENCHMARK(BM_AwaitingChainOfTen);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
