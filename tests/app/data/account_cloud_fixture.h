#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "app/data/sync/fake_sync_service.h"
#include "async/manual_clock.h"
#include "cloud/account_endpoints.h"
#include "cloud/standin_cloud.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/sync_service.h"
#include "data/tenant_store.h"
#include "state/state.h"
#include "support/temp_support_folder.h"

namespace tillora::test {

// The demo restaurant's cloud on 127.0.0.1, a decided support folder and a
// till container for restaurant "demo" that talks to that cloud. Sync passes
// go to a fake that only counts them.
class AccountCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud->start()) << cloud->errorString().toStdString();
        baseUrl = cloud->apiBaseUrl();
        restart();
    }

    // A new start of the till: fresh holders over the same folder.
    void restart()
    {
        container.reset();
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            tenantBaseUrlProvider.overrideWithValue(baseUrl),
            initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo")),
            syncServiceProvider.overrideWithValue(std::static_pointer_cast<SyncService>(sync)),
        });
    }

    // The cloud goes away; its port answers nothing any more.
    void stopCloud() { cloud.reset(); }

    ManualClock clock;
    DecidedSupportFolder folder;
    std::unique_ptr<cloud::StandinCloud> cloud = std::make_unique<cloud::StandinCloud>();
    QString baseUrl;
    std::shared_ptr<FakeSyncService> sync = std::make_shared<FakeSyncService>();
    std::unique_ptr<state::Container> container;
};

}  // namespace tillora::test
