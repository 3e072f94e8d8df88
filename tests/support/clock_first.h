#pragma once

#include <chrono>

#include "async/manual_clock.h"
#include "support/run_task.h"

namespace tillora::test {

// A test clock to inherit from before the stand-in cloud's fixture, so that
// it outlives the stand-in's connections (they keep timers on it). The work
// a sync pass leaves running (the offline caches, their photos) ends once
// the stand-in has gone, and must end before the clock does.
struct ClockFirst {
    ~ClockFirst() { waitUntil([this] { return clock.pendingTimers() == 0; }, std::chrono::seconds(2)); }
    ManualClock clock;
};

}  // namespace tillora::test
