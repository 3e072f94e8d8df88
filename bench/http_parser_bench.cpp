#include <benchmark/benchmark.h>

#include "http/http_request_parser.h"

using namespace tillora;

namespace {

// A header line sent one byte per read, as a client trickling to hold the
// server would: the cost must grow with the line, not with its square.
void BM_TrickledHeaderLine(benchmark::State& state)
{
    const QByteArray request =
        "GET / HTTP/1.1\r\nX-Slow: " + QByteArray(state.range(0), 'v') + "\r\n\r\n";
    HttpParseLimits limits;
    limits.maxHeaderBytes = 1024 * 1024;
    for (auto _ : state) {
        HttpRequestParser parser(limits);
        for (qsizetype i = 0; i < request.size(); ++i)
            parser.feed(request.sliced(i, 1));
        benchmark::DoNotOptimize(parser.status());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TrickledHeaderLine)->RangeMultiplier(4)->Range(4 << 10, 256 << 10)->Complexity();

}  // namespace

BENCHMARK_MAIN();
