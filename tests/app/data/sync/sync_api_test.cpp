#include <gtest/gtest.h>

#include "cloud/standin_cloud.h"
#include "cloud/sync_endpoints.h"
#include "data/pos/offline_prefetch.h"
#include "data/pos/pos_cache_store.h"
#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"
#include "data/branch_store.h"
#include "data/tenant_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"
#include "app/data/sync/cloud_client_test.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

using SyncApiTest = test::CloudClientTest;

TEST_F(SyncApiTest, PullSendsPageSizeAndCursorAndReadsThePage)
{
    // The day is "0" followed by i, so the loop gives 2026-01-01 to 2026-01-03; from i = 10 on the
    // dates would be malformed.
    for (int i = 1; i <= 3; ++i)
        sync_state::products(cloud.state())
            .push_back(Json{{"id", i}, {"uuid", "p" + std::to_string(i)},
                            {"updated_at", "2026-01-0" + std::to_string(i) + "T10:00:00.000000Z"}});
    auto page = test::runTask(api()->pull(1, std::nullopt));
    EXPECT_EQ(page.items.size(), 3u);
    EXPECT_EQ(page.currentPage, 1);
    EXPECT_EQ(page.lastPage, 1);
    auto request = cloud.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, QStringLiteral("/api/v1/sync/products"));
    EXPECT_EQ(request->query, QStringLiteral("page=1&per_page=100"));

    page = test::runTask(api()->pull(2, QStringLiteral("2026-01-02T10:00:00.000000Z")));
    EXPECT_EQ(cloud.lastRequest()->queryValue(QStringLiteral("updated_since")),
              QStringLiteral("2026-01-02T10:00:00.000000Z"));
    EXPECT_EQ(page.currentPage, 2) << "the cloud's own page number";

    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("sync/products"), CloudReply::json(200, Json::array({1})));
    EXPECT_THROW(test::runTask(api()->pull(1, std::nullopt)), ReplyShapeError) << "items must be objects";
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("sync/products"), CloudReply::json(200, Json()));
    page = test::runTask(api()->pull(4, std::nullopt));
    EXPECT_TRUE(page.items.empty());
    EXPECT_EQ(page.currentPage, 4) << "no pagination: the requested page";
}

TEST_F(SyncApiTest, PushRepliesJsonKeepsTheRuleAndNonJsonIsALostLink)
{
    const Json body{{"uuid", "o-1"}, {"total", 12.0}};
    auto reply = test::runTask(api()->pushOrder(body));
    EXPECT_EQ(reply["created"], true);
    EXPECT_EQ(cloud.lastRequest()->path, QStringLiteral("/api/v1/sync/orders"));
    // The bytes themselves are compared: "uuid" has to stay ahead of "total", where a sorted
    // object would swap them, and 12.0 has to keep its decimal.
    EXPECT_EQ(cloud.lastRequest()->body, QByteArray(R"({"uuid":"o-1","total":12.0})"));

    // The flag sends the same body to the register endpoint. Both endpoints know the same uuids:
    // o-1 was stored by the push above, so this one creates nothing.
    reply = test::runTask(api()->pushOrder(body, /*registerSale=*/true));
    EXPECT_EQ(cloud.lastRequest()->path, QStringLiteral("/api/v1/orders/register-offline"));
    EXPECT_EQ(reply["created"], false) << "the same uuid is taken once";

    // JSON that is no object is wrapped under "raw", so the caller still gets an object: 5 becomes
    // {"raw": 5}, and a 204 without a body becomes {"raw": null} and still counts as success.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("sync/orders"), CloudReply::json(200, Json(5)));
    EXPECT_EQ(test::runTask(api()->pushOrder(body)), (Json{{"raw", 5}}));
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("sync/orders"), CloudReply::empty(204));
    EXPECT_EQ(test::runTask(api()->pushOrder(body)), (Json{{"raw", nullptr}}));
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("sync/orders"), CloudReply::json(200, Json("ok")));
    EXPECT_EQ(test::runTask(api()->pushOrder(body)), (Json{{"raw", "ok"}})) << "a JSON text is the cloud's answer";

    // Status 200 does not prove that the cloud answered. Taken as success, this page would let an
    // order pass as delivered that the cloud never received.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("sync/orders"),
                    CloudReply::text(200, "<html>Sign in to the hotel Wi-Fi</html>", "text/html"));
    try {
        test::runTask(api()->pushOrder(body));
        FAIL() << "a page from a captive portal must not count as accepted";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind(), ApiErrorKind::network);
    }
    // This OK has no quotes and does not parse as JSON, unlike the string "ok" above. Customers
    // follow the same rule as orders.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("sync/customers"), CloudReply::text(200, "OK"));
    try {
        test::runTask(api()->pushCustomer(Json{{"uuid", "c"}}));
        FAIL() << "a plain-text body is not the cloud's answer";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind(), ApiErrorKind::network);
        EXPECT_EQ(error.message(), QStringLiteral("The server's reply was not JSON"));
    }
}

TEST_F(SyncApiTest, PrefetchRefreshesTheThreeCachesAndThePhotos)
{
    container->notifier(selectedBranchProvider)->select(2);
    test::runTask(container->read(offlinePrefetchProvider)->warm());
    QStringList paths;
    for (const auto& request : cloud.requests())
        paths << request.method + QLatin1Char(' ') + request.path + QLatin1Char('?')
                + request.query;
    // Fatal, because paths[0] and paths[6] are indexed next. The seven are the configuration, the
    // menu, four photos (one of them missing) and the tables.
    ASSERT_EQ(paths.size(), 7) << paths.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(paths[0].startsWith(QStringLiteral("GET /api/v1/pos/viewer/"))) << paths[0].toStdString();
    EXPECT_TRUE(paths[0].endsWith(QStringLiteral("?branch_id=2")));
    EXPECT_EQ(paths[6], QStringLiteral("GET /api/v1/tables/viewer?")) << "the plan is asked without a branch";

    auto config = parseJson(*folder.contents(QLatin1String(PosCacheStore::configFile)));
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["_cached_tenant"], "demo");
    EXPECT_FALSE(config->contains("cart"));
    auto menu = parseJson(*folder.contents(QLatin1String(PosCacheStore::menuFile)));
    EXPECT_EQ((*menu)["_cached_menu"], 1);
    auto tables = parseJson(*folder.contents(QLatin1String(PosCacheStore::tablesFile)));
    EXPECT_EQ((*tables)["tables"].size(), 2u);
    EXPECT_EQ(QDir(folder.primary() + QStringLiteral("/tillora_photos")).entryList(QDir::Files).size(), 3)
        << "three photos served, one missing";
}

TEST_F(SyncApiTest, PrefetchNeverFails)
{
    container->notifier(authTokenProvider)->clear();  // every call answers 401
    // The refusals have to be handled inside warm(), since runTask passes on an exception that
    // leaves the task.
    EXPECT_NO_THROW(test::runTask(container->read(offlinePrefetchProvider)->warm()));
    EXPECT_EQ(cloud.requests().size(), 2) << "configuration fails: no menu, no photos, the tables still asked";
}

}  // namespace
