#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "state/state.h"

using namespace tillora::state;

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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
