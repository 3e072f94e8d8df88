#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/standin_cloud.h"
#include "data/pos/photo_cache.h"
#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/tenant_store.h"
#include "support/temp_support_folder.h"

namespace tillora::test {

// The stand-in cloud on its port, and a container whose client talks to it
// for the demo restaurant with the demo cashier signed in.
class CloudClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cloud.start());
        // The photo folder is held for the process: hold this test's own.
        PhotoCache::holdFolder(folder.filePath(QLatin1String(PhotoCache::folderName)));
        makeContainer(cloud.apiBaseUrl());
    }
    // A fresh container whose client goes to `baseUrl`, signed in.
    void makeContainer(const QString& baseUrl)
    {
        std::vector<state::Override> overrides{tenantBaseUrlProvider.overrideWithValue(baseUrl),
                                               initialTenantSlugProvider.overrideWithValue(QStringLiteral("demo"))};
        for (auto& extra : extraOverrides())
            overrides.push_back(std::move(extra));
        container = std::make_unique<state::Container>(std::move(overrides));
        container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kCashierToken));
    }
    // What a test adds to the container.
    virtual std::vector<state::Override> extraOverrides() { return {}; }
    std::shared_ptr<ApiClient> api() { return container->read(apiClientProvider); }

    DecidedSupportFolder folder;
    cloud::StandinCloud cloud;
    std::unique_ptr<state::Container> container;
};

}  // namespace tillora::test
