/*
 * Runs the product API against a scripted cloud and checks both directions: the method, path,
 * query and body of requests, and the JSON that replies are turned into. A test first scripts a
 * reply for a method and path, then runs the call to its end with runTask, then looks at what the
 * cloud received. The service is read from the container, so a change of language can replace it.
 */
#include <gtest/gtest.h>

#include "cloud/standin_cloud.h"
#include "data/catalog/product_api.h"
#include "data/locale_store.h"
#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"
#include "data/tenant_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"
#include "app/data/sync/cloud_client_test.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

class ProductApiTest : public test::CloudClientTest {
protected:
    std::shared_ptr<ProductApi> productApi() { return container->read(productApiProvider); }
    // The question mark is added even when the query is empty, which is why the PUT below is
    // expected to end in one. With no request yet, the text is empty.
    QString lastCall() const
    {
        auto request = cloud.lastRequest();
        return request ? request->method + QLatin1Char(' ') + request->path + QLatin1Char('?') + request->query
                       : QString();
    }

};

TEST_F(ProductApiTest, EachCallSendsItsRequestAndReadsObjects)
{
    // This reply wraps the product in "body", and show returns only what is inside; the POST below
    // replies without the wrapper and is returned whole.
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("products/7"),
                    CloudReply::json(200, Json{{"body", {{"id", 7}}}}));
    EXPECT_EQ(test::runTask(productApi()->show(7)), (Json{{"id", 7}}));
    EXPECT_EQ(lastCall(), QStringLiteral("GET /api/v1/products/7?return_all_translations=true"))
        << "the text true, not a truth value";

    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("products"), CloudReply::json(201, Json{{"id", 8}}));
    EXPECT_EQ(test::runTask(productApi()->create(Json{{"name", "Tea"}})), (Json{{"id", 8}}));
    EXPECT_EQ(cloud.lastRequest()->body, QByteArray(R"({"name":"Tea"})"));

    // An empty array in a successful reply reads as an empty object, as does the 204 without a
    // body further down.
    cloud.scriptApi(QStringLiteral("PUT"), QStringLiteral("products/8"), CloudReply::json(200, Json::array()));
    EXPECT_EQ(test::runTask(productApi()->update(8, Json{{"name", "Mint tea"}})), Json::object());
    EXPECT_EQ(lastCall(), QStringLiteral("PUT /api/v1/products/8?"));

    cloud.scriptApi(QStringLiteral("DELETE"), QStringLiteral("products/8"), CloudReply::empty(204));
    EXPECT_EQ(test::runTask(productApi()->destroy(8)), Json::object());

    // A product without a server id goes by its local uuid, as one segment.
    const QString uuid = QStringLiteral("9f1c a/b?#%");
    // Space, slash, question mark, hash and percent are all escaped. A bare slash would split the
    // id into two segments, and a bare question mark would start the query.
    const QString sent = QStringLiteral("/api/v1/products/9f1c%20a%2Fb%3F%23%25");
    cloud.script(QStringLiteral("GET"), sent, CloudReply::json(200, Json{{"body", {{"uuid", "x"}}}}));
    EXPECT_EQ(test::runTask(productApi()->show(uuid)), (Json{{"uuid", "x"}}));
    cloud.script(QStringLiteral("PUT"), sent, CloudReply::json(200, Json::object()));
    test::runTask(productApi()->update(uuid, Json::object()));
    cloud.script(QStringLiteral("DELETE"), sent, CloudReply::empty(204));
    test::runTask(productApi()->destroy(uuid));
    const auto calls = cloud.requests();
    ASSERT_GE(calls.size(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(calls[calls.size() - i].path, sent);

    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("products/form/meta"),
                    CloudReply::json(200, Json::array({1, 2})));
    EXPECT_EQ(test::runTask(productApi()->formMeta(3)), Json::object()) << "a list reads as an empty object";
    EXPECT_EQ(lastCall(), QStringLiteral("GET /api/v1/products/form/meta?menu_id=3"));
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("products/form/meta"), CloudReply::json(200, Json("x")));
    EXPECT_EQ(test::runTask(productApi()->formMeta(3)), Json::object()) << "and so does a text";
}

TEST_F(ProductApiTest, DefaultMenuIsTheFirstOfTheFirstPage)
{
    // The page claims to be the first of three, so a call that followed the pagination would show
    // up in the request count.
    const auto menus = [this](Json data) {
        cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("menus"),
                        CloudReply::json(200, Json{{"data", std::move(data)},
                                                   {"pagination", {{"current_page", 1}, {"last_page", 3}}}}));
    };
    menus(Json::array({Json{{"id", 4}}, Json{{"id", 9}}}));
    EXPECT_EQ(test::runTask(productApi()->defaultMenuId()), std::optional<qint64>(4));
    EXPECT_EQ(lastCall(), QStringLiteral("GET /api/v1/menus?per_page=50"));
    EXPECT_EQ(cloud.requests().size(), 1) << "only the first page";

    menus(Json::array());
    EXPECT_EQ(test::runTask(productApi()->defaultMenuId()), std::nullopt);
    menus(Json::array({Json{{"name", "Main"}}}));
    EXPECT_EQ(test::runTask(productApi()->defaultMenuId()), std::nullopt) << "first menu without an id";
    // An id of the wrong type is an error, unlike a missing one, which only means there is no
    // default.
    menus(Json::array({Json{{"id", "four"}}}));
    EXPECT_THROW(test::runTask(productApi()->defaultMenuId()), std::invalid_argument);
}

TEST_F(ProductApiTest, WithoutTheLinkEveryCallFailsWithTheClientError)
{
    cloud.scriptApi(QStringLiteral("GET"), QStringLiteral("products/1"), CloudReply::dropped(), -1);
    try {
        test::runTask(productApi()->show(1));
        // Reached only if show returns instead of throwing.
        FAIL() << "no offline path";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind(), ApiErrorKind::network);
    }
}

TEST_F(ProductApiTest, ANewLanguageGivesANewService)
{
    // Holding the old service keeps its memory from being reused, so a different pointer really
    // means a new object.
    auto before = productApi();
    container->notifier(localeProvider)->setLanguage(QStringLiteral("ar"));
    EXPECT_NE(productApi(), before);
}

}  // namespace
