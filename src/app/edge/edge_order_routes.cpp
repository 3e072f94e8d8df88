#include "edge/edge_order_routes.h"

#include <exception>
#include <variant>

#include "data/diagnostics.h"
#include "edge/edge_cloud_source.h"
#include "edge/edge_identity.h"
#include "edge/edge_order_invalid.h"
#include "files/file_error.h"
#include "http/url_path.h"

namespace tillora {

namespace {

constexpr char kPrefix[] = "/edge/v1/orders";

struct OrderCall {
    EdgeOrderStore& store;
    EdgeStaffStore& staff;
    const EdgeCloudOrdersFactory& factory;
    const EdgeRouteRequest& request;
};

EdgeReply withUuid(int status, const char* code, const QString& uuid)
{
    EdgeReply reply = EdgeReply::error(status, code);
    reply.body["uuid"] = toUtf8(uuid);
    return reply;
}

EdgeReply orderReply(int status, const EdgeOrder& order)
{
    return EdgeReply{status, order.toWireJson()};
}

// The wire form with one more key at its end.
EdgeReply orderReply(int status, const EdgeOrder& order, const char* key, Json value)
{
    Json body = order.toWireJson();
    body[key] = std::move(value);
    return EdgeReply{status, std::move(body)};
}

EdgeReply tableHeld(qint64 tableId, const EdgeOrder& holder)
{
    EdgeReply reply = EdgeReply::error(409, "table_has_active_order");
    reply.body["table_id"] = tableId;
    reply.body["uuid"] = toUtf8(holder.uuid);
    return reply;
}

EdgeReply invalid(const EdgeOrderInvalid& invalid)
{
    return EdgeReply{422, invalid.toJson()};
}

// The uuid a new order or round takes: the body's, or a fresh one when it
// gives none; nothing when the body's is no uuid.
std::optional<QString> requestedUuid(const Json& body)
{
    const Json& given = jsonMember(body, "uuid");
    if (given.is_null())
        return EdgeOrder::mintUuid();
    if (!given.is_string())
        return std::nullopt;
    const QString uuid = fromUtf8(given.get<std::string>());
    if (!EdgeOrder::isValidUuid(uuid))
        return std::nullopt;
    return uuid;
}

// The uuid a new order or round takes, or the reply that ends its request:
// 422 for one that is no uuid, or the order the store holds under it, which
// is what a tablet repeating a request whose reply it missed created,
// whatever it sends now.
std::variant<QString, EdgeReply> uuidForNew(const EdgeOrderStore& store, const Json& body)
{
    const auto uuid = requestedUuid(body);
    if (!uuid)
        return invalid(EdgeOrderInvalid(QStringLiteral("uuid"), QStringLiteral("must be a uuid")));
    if (const auto known = store.find(*uuid))
        return orderReply(200, *known, "duplicate", true);
    return *uuid;
}

// The staff member signed in on the requesting tablet, when its session is
// live; anything else is no acting user and no error.
std::optional<qint64> actingUser(const OrderCall& call)
{
    const auto header = call.request.request.headers.value("X-Staff-Session");
    if (!header || header->isEmpty())
        return std::nullopt;
    try {
        const auto session = call.staff.resolve(QString::fromUtf8(*header), call.request.device.deviceId);
        if (session)
            return session->user.id;
    } catch (const FileError&) {
        // An expired session whose removal could not be written: gone from
        // memory all the same, and no acting user.
        Diagnostics::record(std::current_exception(), std::nullopt, QStringLiteral("edge-staff"));
    }
    return std::nullopt;
}

// Saves a new order or round, answering the store's refusal of a file it
// didn't load with a code of its own (the tablet needs another uuid).
std::optional<EdgeReply> saveNew(EdgeOrderStore& store, const EdgeOrder& order)
{
    try {
        store.save(order);
    } catch (const EdgeOrderFileRefused& refused) {
        Diagnostics::note(QStringLiteral("edge: refused order ") + refused.uuid() + QStringLiteral(": ")
                          + QString::fromUtf8(refused.what()));
        return withUuid(409, "order_file_refused", refused.uuid());
    }
    return std::nullopt;
}

// Asked only for a confirmed claim: any failure counts as still held.
QCoro::Task<bool> cloudStillHoldsTable(EdgeBranchConfig branch, qint64 tableId)
{
    EdgeCloudSource source(std::move(branch));
    const auto tables = co_await source.fetch(QStringLiteral("tables"));
    source.close();
    co_return !tables || edgeCloudHoldsTable(tables->data, tableId);
}

QCoro::Task<EdgeReply> createOrder(OrderCall call)
{
    const auto body = EdgeServer::readJson(call.request.request);
    if (!body)
        co_return EdgeReply::error(400, "invalid_body");
    const auto uuid = uuidForNew(call.store, *body);
    if (const auto* ended = std::get_if<EdgeReply>(&uuid))
        co_return *ended;

    const auto acting = actingUser(call);
    const EdgeBranchConfig& branch = *call.request.branch;
    EdgeOrder order;
    try {
        order = EdgeOrder::fromRequest(*body, branch.branchId, edgeNow(), std::get<QString>(uuid), acting);
    } catch (const EdgeOrderInvalid& problem) {
        co_return invalid(problem);
    }

    if (order.tableId) {
        auto claim = call.store.activeOrderForTable(*order.tableId);
        // A confirmed claim lasts while the cloud holds the table; each one
        // the cloud has let go is retired before the next is looked at.
        while (claim && claim->state == EdgeOrderSyncState::confirmed) {
            const bool held = co_await cloudStillHoldsTable(branch, *order.tableId);
            if (held)
                break;
            call.store.retire(*claim);
            Diagnostics::note(QStringLiteral("edge: retired stale table claim on %1 from %2")
                                  .arg(*order.tableId)
                                  .arg(claim->uuid));
            claim = call.store.activeOrderForTable(*order.tableId);
        }
        if (claim)
            co_return tableHeld(*order.tableId, *claim);
    }

    if (auto refused = saveNew(call.store, order))
        co_return *refused;
    Diagnostics::note(QStringLiteral("edge: order ") + order.uuid + QStringLiteral(" accepted locally"));
    co_return orderReply(201, order);
}

// A key sent as null clears what the order had; a key left out keeps it.
bool clears(const Json& body, const char* key)
{
    return body.is_object() && body.contains(key) && body[key].is_null();
}

EdgeReply updateOrder(const OrderCall& call, const EdgeOrder& order)
{
    if (order.state != EdgeOrderSyncState::local) {
        EdgeReply reply = EdgeReply::error(409, "order_not_editable");
        reply.body["state"] = edgeOrderSyncStateName(order.state);
        reply.body["uuid"] = toUtf8(order.uuid);
        return reply;
    }
    const auto body = EdgeServer::readJson(call.request.request);
    if (!body)
        return EdgeReply::error(400, "invalid_body");
    Json checked = *body;
    if (jsonMember(checked, "type").is_null())
        checked["type"] = toUtf8(order.type);
    checked["placed_at"] = edgeTimeText(order.placedAt);
    EdgeOrder edited;
    try {
        edited = EdgeOrder::fromRequest(checked, call.store.branchId(), edgeNow(), order.uuid);
    } catch (const EdgeOrderInvalid& problem) {
        return invalid(problem);
    }
    // The cloud is not asked here: a confirmed claim always wins.
    if (edited.tableId && edited.tableId != order.tableId) {
        const auto holder = call.store.activeOrderForTable(*edited.tableId);
        if (holder && holder->uuid != order.uuid)
            return tableHeld(*edited.tableId, *holder);
    }

    // The type is checked but stays the order's.
    EdgeOrderChanges changes;
    changes.items = edited.items;
    changes.tableId = edited.tableId;
    changes.clearTable = !edited.tableId;
    changes.waiterId = edited.waiterId;
    changes.guestCount = edited.guestCount;
    changes.notes = edited.notes;
    changes.submitAction = edited.submitAction;
    changes.revision = order.revision + 1;
    EdgeOrder next = order.copyWith(changes);
    if (clears(*body, "waiter_id"))
        next.waiterId.reset();
    if (clears(*body, "guest_count"))
        next.guestCount.reset();
    if (clears(*body, "notes"))
        next.notes.reset();
    return orderReply(200, call.store.save(next));
}

// "." and ".." can't be sent as a segment of the round's cloud path, so such
// a round could never leave the queue.
bool isSendableParent(const QString& parent)
{
    return parent != QLatin1String(".") && parent != QLatin1String("..");
}

QCoro::Task<EdgeReply> createRound(OrderCall call, QString parentUuid)
{
    const auto body = EdgeServer::readJson(call.request.request);
    if (!body)
        co_return EdgeReply::error(400, "invalid_body");
    // A parent the store doesn't know may be in the cloud alone.
    if (const auto parent = call.store.find(parentUuid); parent && parent->state != EdgeOrderSyncState::confirmed) {
        EdgeReply reply = withUuid(409, "parent_in_transit", parentUuid);
        reply.body["state"] = edgeOrderSyncStateName(parent->state);
        co_return reply;
    }
    if (!isSendableParent(parentUuid))
        co_return invalid(EdgeOrderInvalid(QStringLiteral("parent_uuid"), QStringLiteral("must name an order")));
    const auto uuid = uuidForNew(call.store, *body);
    if (const auto* ended = std::get_if<EdgeReply>(&uuid))
        co_return *ended;

    const auto acting = actingUser(call);
    EdgeOrder round;
    try {
        round = EdgeOrder::roundFromRequest(*body, acting, call.request.branch->branchId, edgeNow(), parentUuid,
                                            std::get<QString>(uuid));
    } catch (const EdgeOrderInvalid& problem) {
        co_return invalid(problem);
    }
    if (auto refused = saveNew(call.store, round))
        co_return *refused;
    Diagnostics::note(QStringLiteral("edge: round ") + round.uuid + QStringLiteral(" for order ") + parentUuid
                      + QStringLiteral(" accepted locally"));
    co_return orderReply(201, round);
}

EdgeReply queueOrder(const OrderCall& call, const EdgeOrder& order)
{
    const bool wasLocal = order.state == EdgeOrderSyncState::local;
    return orderReply(200, call.store.enqueue(order, edgeNow()), "duplicate", !wasLocal);
}

QCoro::Task<EdgeReply> pushOrder(OrderCall call, EdgeOrder order)
{
    if (order.state == EdgeOrderSyncState::confirmed)
        co_return orderReply(200, order, "duplicate", true);
    const EdgeBranchConfig& branch = *call.request.branch;
    if (!branch.canPushOrders())
        co_return withUuid(409, "no_edge_credential", order.uuid);
    EdgeQueue queue(call.store, branch, call.factory);
    co_await queue.pushOne(order.uuid);
    const EdgeOrder after = *call.store.find(order.uuid);
    switch (after.state) {
    case EdgeOrderSyncState::confirmed:
    case EdgeOrderSyncState::rejected:
        co_return orderReply(200, after);
    case EdgeOrderSyncState::blocked:
        co_return orderReply(409, after, "error", "edge_blocked");
    default:
        co_return orderReply(503, after, "error", "cloud_unavailable");
    }
}

QCoro::Task<EdgeReply> handleOrders(EdgeOrderStore* store, EdgeStaffStore* staff, EdgeCloudOrdersFactory factory,
                                    EdgeRouteRequest request)
{
    if (!store || !request.branch)
        co_return EdgeReply::error(409, "not_configured");
    const OrderCall call{*store, *staff, factory, request};
    const QByteArray path = request.request.path();
    const QByteArray& method = request.request.method;
    if (path == kPrefix) {
        if (method == "GET") {
            Json orders = Json::array();
            for (const EdgeOrder& order : store->orders())
                orders.push_back(order.toWireJson());
            co_return EdgeReply{200, Json{{"branch_id", store->branchId()}, {"orders", std::move(orders)}}};
        }
        if (method == "POST") {
            auto created = createOrder(call);
            co_return co_await std::move(created);
        }
        co_return EdgeReply::error(404, "not_found");
    }

    QList<QByteArray> pieces = path.mid(sizeof(kPrefix) - 1).split('/');
    pieces.removeAll(QByteArray());
    if (pieces.isEmpty() || pieces.size() > 2)
        co_return EdgeReply::error(404, "not_found");
    // A malformed escape names no order: the tablet's fault, not the edge's.
    const auto reference = decodePathSegment(pieces.front());
    if (!reference)
        co_return EdgeReply::error(404, "not_found");
    if (pieces.size() == 2 && pieces[1] == "rounds" && method == "POST") {
        auto created = createRound(call, *reference);
        co_return co_await std::move(created);
    }

    const auto order = store->find(*reference);
    if (!order)
        co_return withUuid(404, "unknown_order", *reference);
    if (pieces.size() == 1 && method == "GET")
        co_return orderReply(200, *order);
    if (pieces.size() == 1 && method == "PUT")
        co_return updateOrder(call, *order);
    if (pieces.size() == 2 && method == "POST" && pieces[1] == "queue")
        co_return queueOrder(call, *order);
    if (pieces.size() == 2 && method == "POST" && pieces[1] == "push") {
        auto pushed = pushOrder(call, *order);
        co_return co_await std::move(pushed);
    }
    co_return EdgeReply::error(404, "not_found");
}

QString statusText(const Json& row)
{
    const Json& status = jsonMember(row, "status");
    return jsonText(status.is_object() ? jsonMember(status, "id") : status);
}

bool isRowOf(const Json& row, qint64 tableId)
{
    const Json& id = jsonMember(row, "id");
    if (id.is_number_integer())
        return id.get<qint64>() == tableId;
    return id.is_number_float() && id.get<double>() == static_cast<double>(tableId);
}

}  // namespace

bool edgeCloudHoldsTable(const Json& tablesBody, qint64 tableId)
{
    const Json* rows = &tablesBody;
    if (tablesBody.is_object())
        rows = tablesBody.contains("data") ? &tablesBody["data"] : &jsonMember(tablesBody, "tables");
    if (!rows->is_array())
        return true;
    for (const Json& row : *rows) {
        if (!row.is_object() || !isRowOf(row, tableId))
            continue;
        if (!jsonMember(row, "order").is_null())
            return true;
        const QString status = statusText(row);
        return status == QLatin1String("occupied") || status == QLatin1String("reserved");
    }
    return true;
}

EdgeRoute edgeOrderRoute(EdgeOrderStore* store, EdgeStaffStore& staff, EdgeCloudOrdersFactory factory)
{
    return [store, staff = &staff, factory = std::move(factory)](EdgeRouteRequest request) {
        return handleOrders(store, staff, factory, std::move(request));
    };
}

}  // namespace tillora
