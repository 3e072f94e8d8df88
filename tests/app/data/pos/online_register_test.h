#pragma once

#include <memory>
#include <vector>

#include "app/data/sync/cloud_client_test.h"
#include "async/manual_clock.h"
#include "data/branch_store.h"
#include "data/local/app_database_provider.h"
#include "data/pos/pos_controller.h"
#include "support/run_task.h"

namespace tillora::test {

// The clock goes first and last: timers of the controller and the cloud
// stop on it when they go.
struct ManualClockFirst {
    ManualClock clock;
};

// The register controller (a test's subclass of it, for its fields) against
// the stand-in cloud, time on a manual clock.
template <class Controller>
class OnlineRegisterTest : public ManualClockFirst, public CloudClientTest {
protected:
    std::vector<state::Override> extraOverrides() override
    {
        return {posControllerProvider.overrideWith([] { return std::make_shared<Controller>(); })};
    }
    // The database closes before its folder goes.
    void TearDown() override
    {
        auto database = container->read(appDatabaseProvider);
        container.reset();
        runTask(database->sql().close());
    }

    std::shared_ptr<Controller> controller()
    {
        return std::static_pointer_cast<Controller>(container->notifier(posControllerProvider));
    }
    // Selects the branch and waits for the register's build.
    void buildFor(qint64 branch)
    {
        container->notifier(selectedBranchProvider)->select(branch);
        (void)container->read(posControllerProvider);
        ASSERT_TRUE(waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
    }
};

}  // namespace tillora::test
