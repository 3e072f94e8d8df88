// The back office's product list: the cloud's products (the ones the sync
// pull hands out), a page at a time. Unlike the generic collections it
// answers without a "pagination" object, as some of the cloud's lists do, so
// a reader sees only the rows of the page it asked for.
#include "cloud/cloud_endpoints.h"

#include <algorithm>

#include "cloud/sync_endpoints.h"

namespace tillora::cloud {

namespace {

CloudReply listProducts(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    const qint64 page = std::max<qint64>(1, call.request.queryNumber("page", 1));
    const qint64 perPage = std::clamp<qint64>(call.request.queryNumber("per_page", 15), 1, 100);
    Json kept = Json::array();
    for (const auto& product : sync_state::products(call.state)) {
        if (jsonMember(product, "deleted_at").is_null())
            kept.push_back(product);
    }
    const qint64 total = qint64(kept.size());
    Json items = Json::array();
    for (qint64 i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        items.push_back(kept[size_t(i)]);
    return CloudReply::json(200, Json{{"data", items}});
}

}  // namespace

void registerProductEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("products"), listProducts);
}

}  // namespace tillora::cloud
