// The sync endpoints: products by cursor and page, and the pushes of orders,
// customers and cash movements. Like the real cloud, a push is taken once per
// uuid: a second push of the same uuid answers with the stored record.
#include "cloud/sync_endpoints.h"

#include <algorithm>

#include "cloud/cloud_endpoints.h"
#include "cloud/edge_endpoints.h"

namespace tillora::cloud {

namespace sync_state {

namespace {

// Made on first use, so that a restaurant seeded with some of it (the demo
// restaurant's customers) gets the rest.
Json& area(Json& data)
{
    auto& sync = data["sync"];
    if (!sync.is_object())
        sync = Json::object();
    // Just the lists that are absent are created, so records seeded or pushed earlier survive each
    // later call.
    for (const char* list : {"products", "orders", "customers", "cash_movements"}) {
        if (!sync.contains(list))
            sync[list] = Json::array();
    }
    if (!sync.contains("lose_replies"))
        sync["lose_replies"] = 0;
    return sync;
}

}  // namespace

// Like the other accessors here, returns the live list: what a test adds shows in the next pull,
// and pushed records can be read back through the same reference.
Json& products(CloudState& state)
{
    return area(state.data)["products"];
}
Json& orders(CloudState& state)
{
    return area(state.data)["orders"];
}
Json& customers(CloudState& state)
{
    return customers(state.data);
}
Json& customers(Json& data)
{
    return area(data)["customers"];
}
Json& cashMovements(CloudState& state)
{
    return area(state.data)["cash_movements"];
}

void loseRepliesAfterStoring(CloudState& state, int times)
{
    // Replaces what is left of an earlier count instead of adding to it, so 0 turns the losses
    // off.
    area(state.data)["lose_replies"] = times;
}

}  // namespace sync_state

namespace {

CloudReply pullProducts(CloudCall& call)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    // Page and page size are raised to at least 1. A size of 0 would divide by zero in the page
    // count below, and a page of 0 would start at a negative index.
    const qint64 page = std::max<qint64>(1, call.request.queryNumber("page", 1));
    const qint64 perPage = std::max<qint64>(1, call.request.queryNumber("per_page", 15));
    const auto since = call.request.queryValue(QStringLiteral("updated_since"));
    Json changed = Json::array();
    for (const auto& product : sync_state::products(call.state)) {
        // The texts share one ISO form, so comparing them compares instants.
        if (!since || product.value("updated_at", std::string()) > since->toStdString())
            changed.push_back(product);
    }
    const qint64 total = static_cast<qint64>(changed.size());
    // Rounds up, so 31 products at 15 a page make 3 pages; an empty result still reports one page.
    const qint64 lastPage = std::max<qint64>(1, (total + perPage - 1) / perPage);
    Json items = Json::array();
    // Page 3 of those 31 runs from index 30 to 30, a single product. A page past the end yields an
    // empty list, not an error.
    for (qint64 i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
        items.push_back(changed[static_cast<size_t>(i)]);
    return CloudReply::json(200, Json{{"data", items},
                                      {"pagination", {{"current_page", page}, {"last_page", lastPage}, {"total", total}}}});
}

Json* findByUuid(Json& records, const Json& uuid)
{
    for (auto& record : records) {
        if (record.value("uuid", Json()) == uuid)
            return &record;
    }
    return nullptr;
}

// Stores `body` once per uuid; the reply names the stored record.
CloudReply takeOnce(CloudCall& call, Json& records, const std::string& collection, const char* idKey, bool order)
{
    if (!call.user())
        return CloudCall::unauthenticated();
    Json body = call.body();
    if (!body.contains("uuid") || !body["uuid"].is_string() || body["uuid"].get<std::string>().empty())
        return CloudReply::json(422, Json{{"message", "The uuid field is required."},
                                          {"errors", {{"uuid", Json::array({"The uuid field is required."})}}}});
    Json reply;
    // A known uuid is answered from the stored record, and the new body is neither compared nor
    // merged, so a changed second push leaves the first in place. It also uses up no id.
    if (const Json* known = findByUuid(records, body["uuid"])) {
        reply = Json{{idKey, (*known)["id"]}};
        if (order)
            reply["reference_no"] = (*known)["reference_no"];
        reply["created"] = false;
    } else {
        const qint64 id = call.state.nextId(collection);
        Json record = body;
        // Overwrites an "id" sent by the till, so the stored record and the reply agree on the
        // cloud's number.
        record["id"] = id;
        reply = Json{{idKey, id}};
        if (order) {
            // The reference is derived from the id: 7 gives "ORD-1007".
            record["reference_no"] = "ORD-" + std::to_string(1000 + id);
            reply["reference_no"] = record["reference_no"];
            reply["created"] = true;
        }
        records.push_back(record);
    }
    // Runs after the record is stored, and for repeats too. With a count of 2, the first push and
    // its retry are both dropped, and the third attempt gets the stored order with "created"
    // false.
    if (order) {
        auto& lose = call.state.data["sync"]["lose_replies"];
        if (lose.is_number_integer() && lose.get<int>() > 0) {
            lose = lose.get<int>() - 1;
            return CloudReply::dropped();
        }
    }
    // Just a new order sets "created" to true and answers 201. New customers and cash movements
    // carry no such member and answer 200, the same status as a repeat.
    return CloudReply::json(reply.value("created", false) ? 201 : 200, reply);
}

CloudReply pushOrder(CloudCall& call)
{
    return takeOnce(call, sync_state::orders(call.state), "orders", "id", true);
}

// The register's offline sales answer with "order_id".
CloudReply pushRegisterSale(CloudCall& call)
{
    // Uses the same list as pushOrder, so a sale sent once through each route is still stored
    // once.
    return takeOnce(call, sync_state::orders(call.state), "orders", "order_id", true);
}

CloudReply pushCustomer(CloudCall& call)
{
    return takeOnce(call, sync_state::customers(call.state), "customers", "id", false);
}

CloudReply pushCashMovement(CloudCall& call)
{
    return takeOnce(call, sync_state::cashMovements(call.state), "cash_movements", "id", false);
}

}  // namespace

void registerSyncEndpoints(CloudRoutes& routes)
{
    routes.api(QStringLiteral("GET"), QStringLiteral("sync/products"), edgeReadOr("products", pullProducts));
    routes.api(QStringLiteral("POST"), QStringLiteral("sync/orders"), pushOrder);
    routes.api(QStringLiteral("POST"), QStringLiteral("orders/register-offline"), pushRegisterSale);
    routes.api(QStringLiteral("POST"), QStringLiteral("sync/customers"), pushCustomer);
    routes.api(QStringLiteral("POST"), QStringLiteral("sync/cash-movements"), pushCashMovement);
}

}  // namespace tillora::cloud
