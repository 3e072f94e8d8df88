/*
 * Sends product, menu and media requests through the shared ApiClient and returns the JSON that
 * comes back. show() and formMeta() pass their replies through objectOrEmpty(), while create(),
 * update(), destroy() and uploadMedia() hand on what the client gives. defaultMenuId() picks a
 * single number out of a list reply.
 */
#include "data/catalog/product_api.h"

#include <cmath>
#include <stdexcept>

#include "data/pos/pos_api.h"
#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"
#include "http/url_path.h"

namespace tillora {

ProductApi::ProductApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

QCoro::Task<Json> ProductApi::show(ApiId productId) const
{
    // The coroutine's own copy keeps the client alive during the request, even if this object is
    // destroyed meanwhile. The other calls do the same, and none of them may touch a member after
    // a co_await.
    auto client = client_;
    Json query = Json::object();
    query["return_all_translations"] = std::string("true");  // the text, not a truth value
    const QString path = UrlPath(QStringLiteral("products")).segment(productId.text).text();
    co_return objectOrEmpty(co_await client->get(path, query));
}

// The body is taken by value, here and in update(), because a reference could dangle while the
// coroutine is suspended.
QCoro::Task<Json> ProductApi::create(Json body) const
{
    auto client = client_;
    co_return co_await client->create(QStringLiteral("products"), std::move(body));
}

QCoro::Task<Json> ProductApi::update(ApiId productId, Json body) const
{
    auto client = client_;
    co_return co_await client->update(QStringLiteral("products"), productId, std::move(body));
}

QCoro::Task<Json> ProductApi::destroy(ApiId productId) const
{
    auto client = client_;
    const QString path = UrlPath(QStringLiteral("products")).segment(productId.text).text();
    co_return co_await client->deleteReturning(path);
}

QCoro::Task<Json> ProductApi::uploadMedia(QString filePath) const
{
    auto client = client_;
    co_return co_await client->upload(std::move(filePath));
}

QCoro::Task<Json> ProductApi::formMeta(qint64 menuId) const
{
    auto client = client_;
    Json query = Json::object();
    query["menu_id"] = menuId;
    co_return objectOrEmpty(co_await client->get(QStringLiteral("products/form/meta"), query));
}

QCoro::Task<std::optional<qint64>> ProductApi::defaultMenuId() const
{
    auto client = client_;
    Json query = Json::object();
    query["per_page"] = 50;
    const auto page = co_await client->list(QStringLiteral("menus"), query);
    if (page.items.empty())
        co_return std::nullopt;
    // Only the first menu is looked at; when it has no id, later ones are not tried.
    const Json& first = page.items.front();
    auto id = first.find("id");
    if (id == first.end() || id->is_null())
        co_return std::nullopt;
    // A missing or null id means there is no default menu, but an id of another type, such as the
    // text "12", is an error and throws.
    if (!id->is_number())
        throw std::invalid_argument("the first menu's id is not a number");
    // A fractional id is cut toward zero: 12.7 gives 12.
    if (id->is_number_float())
        co_return static_cast<qint64>(std::trunc(id->get<double>()));
    co_return id->get<qint64>();
}

namespace detail {

std::shared_ptr<ProductApi> buildProductApi(state::Ref& ref)
{
    return std::make_shared<ProductApi>(ref.watch(apiClientProvider));
}

}  // namespace detail

}  // namespace tillora
