#include "data/pos/pos_api.h"

#include <cmath>

#include "data/remote/api_client.h"
#include "data/remote/page.h"
#include "http/url_path.h"

namespace tillora {

namespace {

Json branchQuery(std::optional<qint64> branchId)
{
    Json query = Json::object();
    if (branchId)
        query["branch_id"] = *branchId;
    return query;
}

}  // namespace

Json objectOrEmpty(Json reply)
{
    return reply.is_object() ? std::move(reply) : Json::object();
}

std::optional<qint64> menuIdOf(const Json& configuration)
{
    auto found = configuration.find("menu_id");
    if (found == configuration.end() || found->is_null())
        return std::nullopt;
    if (!found->is_number())
        throw ReplyShapeError("the configuration's menu_id is not a number");
    if (found->is_number_float())
        return static_cast<qint64>(std::trunc(found->get<double>()));
    return found->get<qint64>();
}

PosApi::PosApi(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}

QCoro::Task<Json> PosApi::configuration(QString viewerToken, std::optional<qint64> branchId) const
{
    auto client = client_;
    co_return objectOrEmpty(co_await client->get(
        UrlPath(QStringLiteral("pos/viewer")).segment(viewerToken).fixed(QStringLiteral("configuration")).text(),
        branchQuery(branchId)));
}

QCoro::Task<Json> PosApi::menuItems(QString viewerToken, qint64 menuId) const
{
    auto client = client_;
    co_return objectOrEmpty(co_await client->get(UrlPath(QStringLiteral("pos/viewer"))
                                                     .segment(viewerToken)
                                                     .fixed(QStringLiteral("menu-items"))
                                                     .segment(menuId)
                                                     .text()));
}

QCoro::Task<Json> PosApi::tablesViewer(std::optional<qint64> branchId) const
{
    auto client = client_;
    co_return objectOrEmpty(co_await client->get(QStringLiteral("tables/viewer"), branchQuery(branchId)));
}

}  // namespace tillora
