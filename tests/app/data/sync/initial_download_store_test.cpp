/*
 * Checks the marker file that records a finished first download, through the store that writes it
 * and the provider that reads it. A marker holds for its own restaurant and branch, so branch 3
 * says nothing about the default one. Without a restaurant the provider answers done with no file
 * at all.
 */
#include <gtest/gtest.h>

#include "data/sync/initial_download_store.h"
#include "data/tenant_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

TEST(InitialDownloadStoreTest, MarkerNamePerRestaurantAndBranch)
{
    EXPECT_EQ(InitialDownloadStore::markerName(QStringLiteral("a-b"), 7), QStringLiteral("initdl_a_b_7.flag"));
    EXPECT_EQ(InitialDownloadStore::markerName(QStringLiteral("a-b"), std::nullopt),
              QStringLiteral("initdl_a_b_default.flag"));
    // The four characters of "/../" become four underscores, and the minus of -1 becomes another
    // after the separator, so the name stays a single path component.
    EXPECT_EQ(InitialDownloadStore::markerName(QStringLiteral("x/../y"), -1), QStringLiteral("initdl_x____y__1.flag"));
}

TEST(InitialDownloadStoreTest, DoneOnceMarkedAndAlwaysWithoutARestaurant)
{
    test::DecidedSupportFolder folder;
    const InitialDownloadStore store;
    EXPECT_FALSE(test::runTask(store.isDone(QStringLiteral("acme"), 3)));
    test::runTask(store.markDone(QStringLiteral("acme"), 3));
    EXPECT_EQ(folder.contents(QStringLiteral("initdl_acme_3.flag")), QByteArray("1"));
    EXPECT_TRUE(test::runTask(store.isDone(QStringLiteral("acme"), 3)));
    EXPECT_FALSE(test::runTask(store.isDone(QStringLiteral("acme"), std::nullopt)));

    // This container finds the marker written above; the subscription holds the provider while it
    // loads.
    state::Container container({initialTenantSlugProvider.overrideWithValue(QStringLiteral("acme"))});
    auto subscription = container.listen(initialDownloadDoneProvider(3), [](auto&, auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return container.read(initialDownloadDoneProvider(3)).isData(); }));
    EXPECT_TRUE(*container.read(initialDownloadDoneProvider(3)).dataOrNull());

    state::Container noRestaurant;
    auto other = noRestaurant.listen(initialDownloadDoneProvider(9), [](auto&, auto&) {});
    ASSERT_TRUE(test::waitUntil([&] { return noRestaurant.read(initialDownloadDoneProvider(9)).isData(); }));
    EXPECT_TRUE(*noRestaurant.read(initialDownloadDoneProvider(9)).dataOrNull());
}

}  // namespace
