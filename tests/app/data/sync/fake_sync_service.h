#pragma once

#include <chrono>
#include <exception>
#include <functional>

#include "async/clock.h"
#include "data/sync/sync_service.h"

namespace tillora::test {

// A pass that takes one second of the ManualClock and then gives `report`
// or throws what `failure` makes.
class FakeSyncService final : public SyncService {
public:
    QCoro::Task<SyncReport> sync() override
    {
        ++passes;
        co_await sleepFor(std::chrono::seconds(1));
        if (failure)
            std::rethrow_exception(failure());
        co_return report;
    }

    int passes = 0;
    SyncReport report;
    std::function<std::exception_ptr()> failure;
};

}  // namespace tillora::test
