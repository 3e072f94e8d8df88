#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

namespace tillora::bench {

// Times each iteration by hand so the median and the 95th and 99th
// percentiles can be reported beside Google Benchmark's mean (work on
// another thread makes the calling thread's CPU time meaningless, so wall
// time is what counts).
class LatencyCounters {
public:
    void start() { begin_ = std::chrono::steady_clock::now(); }
    void stop()
    {
        samples_.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin_).count());
    }

    void report(benchmark::State& state)
    {
        if (samples_.empty())
            return;
        std::sort(samples_.begin(), samples_.end());
        auto at = [&](double q) { return samples_[std::min(samples_.size() - 1, std::size_t(q * samples_.size()))]; };
        state.counters["p50_us"] = at(0.50);
        state.counters["p95_us"] = at(0.95);
        state.counters["p99_us"] = at(0.99);
    }

private:
    std::chrono::steady_clock::time_point begin_;
    std::vector<double> samples_;
};

}  // namespace tillora::bench
