// The sync calls of the REST client: the product pull and the pushes.
#include <cmath>

#include "data/remote/api_client.h"

namespace tillora {

namespace {

qint64 pageNumber(const Json& pagination, const char* key, qint64 fallback)
{
    auto found = pagination.find(key);
    if (found == pagination.end() || found->is_null())
        return fallback;
    if (!found->is_number())
        throw ReplyShapeError(std::string("the product page's ") + key + " is not a number");
    if (found->is_number_float())
        return static_cast<qint64>(std::trunc(found->get<double>()));
    return found->get<qint64>();
}

QCoro::Task<Page<Json>> readProductPage(QCoro::Task<Json> pending, qint64 requested)
{
    const Json reply = unwrapReply(co_await std::move(pending));
    Json items = reply.is_object() ? reply.value("data", Json()) : reply;
    if (items.is_null())
        items = Json::array();
    if (!items.is_array())
        throw ReplyShapeError("the product page's items are not a list");
    Page<Json> page;
    for (auto& item : items) {
        if (!item.is_object())
            throw ReplyShapeError("a product of the page is not an object");
        page.items.push_back(std::move(item));
    }
    Json pagination = Json::object();
    if (reply.is_object() && reply.contains("pagination")) {
        pagination = reply["pagination"];
        if (!pagination.is_object())
            throw ReplyShapeError("the product page's pagination is not an object");
    }
    page.currentPage = pageNumber(pagination, "current_page", requested);
    page.lastPage = pageNumber(pagination, "last_page", page.currentPage);
    page.total = 0;
    co_return page;
}

// The pushes carry the row's uuid, which the cloud takes once: the HTTP layer
// may send one again after a lost reply (see sendKeyed).
//
// A 2xx reply that is not JSON at all (a proxy's or captive portal's page)
// did not come from the cloud: treating it as accepted would mark a sale
// synced that the cloud never saw. It fails like a lost link instead. Any
// JSON value and an empty body are the cloud's answer.
QCoro::Task<Json> pushReply(QCoro::Task<ApiReply> pending)
{
    ApiReply reply = co_await std::move(pending);
    if (reply.form == ApiReply::Form::text)
        throw ApiException(ApiErrorKind::network, QStringLiteral("The server's reply was not JSON"));
    Json value = unwrapReply(std::move(reply.body));
    if (value.is_object())
        co_return value;
    co_return Json{{"raw", std::move(value)}};
}

}  // namespace

QCoro::Task<Page<Json>> ApiClient::pull(qint64 page, std::optional<QString> cursor) const
{
    Json query = Json::object();
    query["page"] = page;
    query["per_page"] = 100;
    if (cursor)
        query["updated_since"] = toUtf8(*cursor);
    return readProductPage(send("GET", QStringLiteral("sync/products"), std::nullopt, std::move(query)), page);
}

QCoro::Task<Json> ApiClient::pushOrder(Json body, bool registerSale) const
{
    const QString path = registerSale ? QStringLiteral("orders/register-offline") : QStringLiteral("sync/orders");
    return pushReply(sendKeyed("POST", path, std::move(body)));
}

QCoro::Task<Json> ApiClient::pushCustomer(Json body) const
{
    return pushReply(sendKeyed("POST", QStringLiteral("sync/customers"), std::move(body)));
}

QCoro::Task<Json> ApiClient::pushCashMovement(Json body) const
{
    return pushReply(sendKeyed("POST", QStringLiteral("sync/cash-movements"), std::move(body)));
}

}  // namespace tillora
